// qcollect: items gathered into lists of a fixed length, ended early by a
// mark, with the partial list shown on the right as it grows.
#include "../gather.h"

namespace {

struct t_qcollect {
    lw::Box box;
    lw::Buffer items; // count < length <= maxlistsize between messages
    gather::Chunks chunks;
    bool inlist; // the members of one list are being added
    void* full;
    void* partial;
};

void show(t_qcollect* x) { outlet_list(x->partial, nullptr, x->items.count, x->items.atoms); }

// The list with the empty symbol: what the display shows when nothing is held.
void blank(t_qcollect* x)
{
    t_atom a = lw::asym(gensym(""));
    outlet_list(x->partial, nullptr, 1, &a);
}

// A bang on the right, then the list on the left (a lone symbol as a
// one-member list; nothing when nothing was gathered).
void complete(t_qcollect* x)
{
    t_atom_long n = x->items.count;
    x->items.count = 0;
    outlet_bang(x->partial);
    if (n == 1 && x->items.atoms[0].a_type == A_SYM)
        outlet_list(x->full, nullptr, 1, x->items.atoms);
    else
        lw::out_single_or_list(x->full, n, x->items.atoms);
}

void add(t_qcollect* x, const t_atom& a)
{
    if (!gather::put(x->items, x->chunks, a))
        return;
    bool mark = gather::is_mark(x->chunks.mark, a);
    // an int shows itself even inside a list, unless it is the mark
    if (a.a_type == A_LONG ? !mark : !x->inlist)
        show(x);
    if (x->items.count == x->chunks.length || mark)
        complete(x);
}

void in_int(t_qcollect* x, t_atom_long n) { add(x, lw::along(n)); }
void in_float(t_qcollect* x, double f) { add(x, lw::afloat(f)); }

// The rest of a list stays for later input; the display shows it once more.
void in_list(t_qcollect* x, t_symbol*, long argc, t_atom* argv)
{
    x->inlist = true;
    for (long i = 0; i < argc; i++)
        add(x, argv[i]);
    x->inlist = false;
    show(x);
}

void in_symbol(t_qcollect* x, t_symbol*, long argc, t_atom* argv)
{
    if (lw::inlet(x) == 0 && argc > 0)
        add(x, argv[0]);
}

void back(t_qcollect* x)
{
    if (x->items.count > 0)
        x->items.count--;
    if (x->items.count > 0)
        show(x);
    else
        blank(x);
}

void clear(t_qcollect* x)
{
    x->items.count = 0;
    blank(x);
}

using Rules = gather::Gatherer<t_qcollect, complete>;

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qcollect> c("qcollect", "Gathers items into lists of a fixed length, ended early by a mark, and "
                                        "shows the partial list as it grows.");
    c.inlet("Data to gather and display", "Items to gather: a full list or a mark sends the list.");
    Rules::declare(c, "Length to break list.",
                   "The list length (1 to maxlistsize; 0 or less is maxlistsize); a count it reaches sends the "
                   "list.");
    c.outlet(&t_qcollect::full, "Output when list is full.");
    c.outlet(&t_qcollect::partial, "Incremental output lists.");
    c.arg("length", "the list length, when it is the one argument and an int (default maxlistsize)");
    c.arg("mark", "an item that ends a list early, with the length after it; marking on");
    c.inputs(in_int, in_float, in_list, "Adds the number, or each member of the list.");
    c.message("symbol", in_symbol, "Adds the symbol.");
    c.message("bang", complete, "Sends the current list: a bang on the right, then the list on the left.",
              lw::at_every_inlet);
    c.message("dump", complete, "Sends the current list: a bang on the right, then the list on the left.",
              lw::at_every_inlet);
    c.message("back", back, "Removes the last item and shows the rest.", lw::at_every_inlet);
    gather::mark_messages(c);
    c.message("clear", clear, "Discards the gathered items; the display shows the blank.", lw::at_every_inlet);
    return c.finish();
}
