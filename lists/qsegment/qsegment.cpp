// qsegment: items gathered into chunks of a fixed length, ended early by a
// mark; in wrap mode what follows the latest mark waits for the next chunk.
#include "../gather.h"

#include <cstring>

namespace {

struct t_qsegment {
    lw::Box box;
    lw::Buffer items; // count < length <= maxlistsize between messages
    gather::Chunks chunks;
    t_atom_long wrap;
    t_atom_long split; // in wrap mode, the count just after the latest mark
    void* outlet;
};

// With wrap on and a split point the items before it go, the rest move to
// the front; otherwise everything goes.
void send(t_qsegment* x)
{
    lw::Buffer& b = x->items;
    t_atom_long k = x->wrap && x->split > 0 && x->split <= b.count ? x->split : b.count;
    outlet_list(x->outlet, nullptr, k, b.atoms);
    if (k < b.count)
        std::memmove(b.atoms, b.atoms + k, (size_t)(b.count - k) * sizeof(t_atom));
    b.count -= k;
    x->split = 0;
}

void add(t_qsegment* x, const t_atom& a)
{
    if (!gather::put(x->items, x->chunks, a))
        return;
    if (x->items.count == x->chunks.length)
        send(x);
    else if (gather::is_mark(x->chunks.mark, a)) {
        if (x->wrap)
            x->split = x->items.count;
        else
            send(x);
    }
}

void in_int(t_qsegment* x, t_atom_long n) { add(x, lw::along(n)); }
void in_float(t_qsegment* x, double f) { add(x, lw::afloat(f)); }

// Without wrap a list never leaves items behind: the rest goes as a short chunk.
void in_list(t_qsegment* x, t_symbol*, long argc, t_atom* argv)
{
    for (long i = 0; i < argc; i++)
        add(x, argv[i]);
    if (!x->wrap && x->items.count > 0)
        send(x);
}

void in_symbol(t_qsegment* x, t_symbol*, long argc, t_atom* argv)
{
    if (lw::inlet(x) == 0 && argc > 0)
        add(x, argv[0]);
}

void bang(t_qsegment* x) { send(x); }

void wrap(t_qsegment* x, t_atom_long n) { x->wrap = n; }

void clear(t_qsegment* x)
{
    lw::buffer_setall(x->items, x->box.maxlistsize, lw::along(0));
    x->items.count = 0;
    x->split = 0;
}

using Rules = gather::Gatherer<t_qsegment, send>;

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qsegment> c("qsegment", "Gathers items into chunks of a fixed length, ended early by a mark.");
    c.inlet("Data to gather", "Items to gather: a full chunk or a mark sends the chunk.");
    Rules::declare(c, "Length of chunks",
                   "The chunk length (1 to maxlistsize; 0 or less is maxlistsize); a count it reaches sends the "
                   "chunk.");
    c.outlet(&t_qsegment::outlet, "Lists");
    c.arg("length", "the chunk length, when it is the one argument and an int (default maxlistsize)");
    c.arg("mark", "an item that ends a chunk early, with the length after it; marking on");
    c.inputs(in_int, in_float, in_list, "Adds the number, or each member of the list and then sends the rest "
                                        "unless wrap is on.");
    c.message("symbol", in_symbol, "Adds the symbol.");
    c.message("bang", bang, "Sends the current chunk now.", lw::at_every_inlet);
    c.message("dump", bang, "Sends the current chunk now.", lw::at_every_inlet);
    gather::mark_messages(c);
    c.message("wrap", wrap, "Nonzero keeps what follows the latest mark for the next chunk.",
              lw::optional_at_every_inlet);
    c.message("clear", clear, "Discards the gathered items.", lw::at_every_inlet);
    return c.finish();
}
