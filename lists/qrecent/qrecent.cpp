// qrecent: a sliding window of the last N items, sent whole once full.
#include "../gather.h"

#include <cstring>

namespace {

constexpr t_atom_long kDefaultWindow = 12;

struct t_qrecent {
    lw::Box box;
    lw::Buffer window; // count: the items held, at most n
    t_atom_long n;     // the window size
    void* outlet;
};

// Within 1 .. maxlistsize - 1 (a buffer of one slot or none holds that many).
t_atom_long fit_window(t_atom_long n, t_atom_long size)
{
    t_atom_long most = size > 1 ? size - 1 : size;
    if (n > most)
        n = most;
    return n < 1 && most >= 1 ? 1 : n;
}

void send(t_qrecent* x) { lw::out_message(x->outlet, x->n, x->window.atoms); }

// Oldest first: a full window drops its oldest item for the new one.
void add(t_qrecent* x, const t_atom& a)
{
    lw::Buffer& w = x->window;
    if (x->n <= 0)
        return;
    if (w.count < x->n) {
        w.atoms[w.count++] = a;
        if (w.count == x->n)
            send(x);
        return;
    }
    std::memmove(w.atoms, w.atoms + 1, (size_t)(x->n - 1) * sizeof(t_atom));
    w.atoms[x->n - 1] = a;
    send(x);
}

void in_int(t_qrecent* x, t_atom_long v) { add(x, lw::along(v)); }
void in_float(t_qrecent* x, double f) { add(x, lw::afloat(f)); }

void in_list(t_qrecent* x, t_symbol*, long argc, t_atom* argv)
{
    for (long i = 0; i < argc; i++)
        add(x, argv[i]);
}

// A message at the left inlet: its selector is the first item.
void in_anything(t_qrecent* x, t_symbol* s, long argc, t_atom* argv)
{
    if (lw::inlet(x) != 0)
        return;
    add(x, lw::asym(s));
    in_list(x, s, argc, argv);
}

void in_symbol(t_qrecent* x, t_symbol*, long argc, t_atom* argv)
{
    if (lw::inlet(x) == 0 && argc > 0)
        add(x, argv[0]);
}

void clear(t_qrecent* x)
{
    lw::buffer_setall(x->window, x->box.maxlistsize, lw::along(0));
    x->window.count = 0;
}

// A smaller window keeps the newest items; a larger one waits to fill.
void size(t_qrecent* x, long, const t_atom& a)
{
    if (!lw::isnum(a))
        return;
    t_atom_long n = atom_getlong(&a);
    if (n <= 0 || n >= x->box.maxlistsize)
        return;
    lw::Buffer& w = x->window;
    if (w.count > n) {
        std::memmove(w.atoms, w.atoms + (w.count - n), (size_t)n * sizeof(t_atom));
        w.count = n;
    }
    x->n = n;
}

void resized(t_qrecent* x, t_atom_long, t_atom_long newsize)
{
    x->n = fit_window(x->n, newsize);
    if (x->window.count > x->n)
        x->window.count = x->n;
}

bool create(t_qrecent* x, lw::Args& a)
{
    x->n = fit_window(a.argc > 0 ? atom_getlong(&a.argv[0]) : kDefaultWindow, a.size);
    return true;
}

void assist(t_qrecent* x, void*, long kind, long index, char* s)
{
    if (kind == ASSIST_OUTLET && index == 0)
        gather::three_digits(s, "Last ", x->n, false, " items");
    else
        lw::box_assist(x, nullptr, kind, index, s);
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qrecent> c("qrecent", "Keeps a sliding window of the last N items and sends it with every item "
                                      "once it is full.");
    c.inlet("Data to gather", "Items to add (a list or message adds each member); a full window goes out.");
    c.call_inlet("Number of items to report", size, gather::each_member<t_qrecent, size>,
                 "The window size N, taken when above 0 and below maxlistsize.");
    c.outlet(&t_qrecent::outlet, "Last 12 items", lw::OutletKind::Any,
             "The window, oldest first (its size in the text).");
    c.arg("N", "the window size (default 12)");
    c.listsize();
    c.buffer(&t_qrecent::window, lw::along(0));
    c.inputs(in_int, in_float, in_list, "Adds the number, or each member of the list.");
    c.message("symbol", in_symbol, "Adds the symbol.");
    c.message("anything", in_anything, "Adds the selector, then each argument.");
    c.message("bang", send, "Sends the N slots of the window as they are.", lw::at_every_inlet);
    c.message("dump", send, "Sends the N slots of the window as they are.", lw::at_every_inlet);
    c.message("clear", clear, "Empties the window; every slot becomes the int 0.", lw::at_every_inlet);
    c.create(create);
    c.resized(resized);
    c.assist(assist);
    return c.finish();
}
