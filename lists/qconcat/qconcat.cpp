// qconcat: a fixed base list with whatever arrives appended behind it; each
// output at the left inlet uses the appended part once.
#include "../listshape.h"

namespace {

// The list holds the base in its first `base` members and the appended part after it; appends stop
// at `maximum`, and sending at the left inlet or clear cuts the count back to `base`.
struct t_qconcat {
    lw::Box box;
    lw::Buffer list;
    t_atom_long base;
    t_atom_long maximum;
    void* outlet;
};

// The maximum never passes the buffer: base + 1 is no room when the base fills it.
t_atom_long cap(const t_qconcat* x, t_atom_long n) { return n < x->box.maxlistsize ? n : x->box.maxlistsize; }
// Base plus one, held to maxlistsize: with maxlistsize 8 and base 8 it gives 8, so `room` is 0 and
// nothing can be appended.
t_atom_long past_base(const t_qconcat* x) { return x->base < x->box.maxlistsize ? x->base + 1 : x->box.maxlistsize; }

// Never negative, even when the count is above the maximum: maximum 5 and count 7 give 0, not -2.
t_atom_long room(const t_qconcat* x)
{
    t_atom_long r = x->maximum - x->list.count;
    return r > 0 ? r : 0;
}

void put(t_qconcat* x, long argc, const t_atom* argv)
{
    // Members beyond the room are dropped: with room 2 and five members, only the first two are
    // appended.
    t_atom_long k = lw::fit(argc, room(x));
    t_atom* dst = x->list.atoms + x->list.count;
    for (t_atom_long i = 0; i < k; i++)
        dst[i] = argv[i];
    x->list.count += k;
}

void send(t_qconcat* x)
{
    // An empty list still goes out, as an empty list message.
    if (x->list.count == 0)
        outlet_list(x->outlet, nullptr, 0, x->list.atoms);
    else
        lw::out_single_or_list(x->outlet, x->list.count, x->list.atoms);
}

void send_and_cut(t_qconcat* x)
{
    send(x);
    // Sending first, then cutting, makes each appended part go out exactly once; the next input
    // starts again from the base.
    if (x->list.count > x->base)
        x->list.count = x->base;
}

void put_message(t_qconcat* x, t_symbol* s, long argc, const t_atom* argv)
{
    // The selector and then the arguments go into whatever room is left; the count grows by the
    // number written.
    x->list.count += lw::message_copy(x->list.atoms + x->list.count, room(x), s, argc, argv);
}

// A symbol is appended as one member, without its selector.
void in_symbol(t_qconcat* x, t_symbol*, long argc, t_atom* argv)
{
    // The symbol is appended at either inlet, but only the left inlet sends it.
    put(x, argc, argv);
    if (lw::inlet(x) == 0)
        send_and_cut(x);
}

void bang(t_qconcat* x)
{
    if (lw::inlet(x) == 0)
        send_and_cut(x);
    else
        send(x);
}

void set(t_qconcat* x, t_symbol*, long argc, t_atom* argv)
{
    // The copied list becomes the whole base, so any appended part is gone.
    lw::buffer_copy(x->list, x->box.maxlistsize, argc, argv);
    x->base = x->list.count;
    // The maximum is raised when it no longer leaves room past the new base.
    if (x->maximum <= x->base)
        x->maximum = past_base(x);
}

void maximum(t_qconcat* x, t_atom_long n)
{
    // For example, with base 3, asking for 2 gives 4, and asking for 100 with maxlistsize 8 gives
    // 8.
    t_atom_long m = cap(x, n);
    x->maximum = m > x->base ? m : past_base(x);
}

// Only the appended part is dropped; the base stays.
void clear(t_qconcat* x) { x->list.count = x->base; }

// The maximum follows the new size; the base is cut to it.
void resized(t_qconcat* x, t_atom_long, t_atom_long n)
{
    // The maximum is reset to the new size, and the base may not pass it.
    x->maximum = n;
    if (x->base > n)
        x->base = n;
}

bool create(t_qconcat* x, lw::Args& a)
{
    // The arguments become the base, and the maximum starts at the full size.
    x->base = lw::buffer_copy(x->list, a.size, a.argc, a.argv);
    x->maximum = a.size;
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qconcat> c("qconcat", "Appends whatever arrives behind a fixed base list; each output at the left "
                                       "inlet uses the appended part once.");
    listshape::Builder<t_qconcat> b(c, put, send_and_cut);
    b.hot_inlet("Add to list and output", "A number, list or message appended; the whole list goes out and the "
                                          "appended part is dropped.");
    b.cold_inlet("Add to list without Output", "A number, list or message appended without output.");
    c.outlet(&t_qconcat::outlet, "Linked Lists");
    c.arg("list", "the base list");
    c.listsize();
    c.buffer(&t_qconcat::list, lw::along(0));
    c.create(create);
    c.resized(resized);
    b.inputs("Appends the number or list (as far as the maximum allows) and sends.");
    c.message("symbol", in_symbol, "Appends the symbol as one member.", lw::at_every_inlet);
    b.anything(put_message, "Appends the message, its selector first.");
    c.message("bang", bang, "At the left inlet, sends and drops the appended part; at the right, only sends.",
              lw::at_every_inlet);
    c.message("set", set, "Replaces the base list; the appended part goes.");
    c.message("maximum", maximum, "The longest the list may grow (never less than the base plus one).",
              lw::optional);
    c.message("clear", clear, "Drops the appended part.", lw::at_every_inlet);
    return c.finish();
}
