// qgroup: items gathered into a list that ends when no item has arrived for
// the time-out, or when it reaches its maximum length.
#include "../gather.h"

namespace {

constexpr t_atom_long kDefaultTimeout = 10;

// items fills toward maxlength and is emptied by flush. The clock calls flush once timeout ms pass
// with no add.
struct t_qgroup {
    lw::Box box;
    lw::Buffer items;   // count < maxlength <= maxlistsize between messages
    t_atom_long maxlength;
    t_atom_long timeout; // ms
    t_clock* clock;
    void* outlet;
};

// count is zeroed before the list goes out, so the next item starts a new list. An empty gathering
// still goes out as an empty list.
void flush(t_qgroup* x)
{
    t_atom_long n = x->items.count;
    x->items.count = 0;
    outlet_list(x->outlet, nullptr, n, x->items.atoms);
}

// The clock is stopped before the list changes and armed again after it.
void add(t_qgroup* x, const t_atom& a)
{
    clock_unset(x->clock);
    // Reaching maxlength sends the list at once, which keeps count below maxlength between
    // messages. The clock is re-armed even after such a flush.
    if (x->items.count < x->maxlength) {
        x->items.atoms[x->items.count++] = a;
        if (x->items.count == x->maxlength)
            flush(x);
    }
    clock_delay(x->clock, x->timeout);
}

// Example: 0 and -5 both give 10 ms.
void set_timeout(t_qgroup* x, t_atom_long n) { x->timeout = n > 0 ? n : kDefaultTimeout; }

void in_int(t_qgroup* x, t_atom_long n)
{
    if (lw::inlet(x) == 0)
        add(x, lw::along(n));
    else
        set_timeout(x, n);
}

void in_float(t_qgroup* x, double f) { add(x, lw::afloat(f)); }

// Int members at the right inlet set the time-out; everything else is added.
void in_list(t_qgroup* x, t_symbol*, long argc, t_atom* argv)
{
    // At the left inlet every member is gathered. At the right, 50 2.5 foo sets the time-out to 50
    // and gathers 2.5 and foo, and each add restarts the time-out.
    bool right = lw::inlet(x) != 0;
    for (long i = 0; i < argc; i++) {
        if (right && argv[i].a_type == A_LONG)
            set_timeout(x, argv[i].a_w.w_long);
        else
            add(x, argv[i]);
    }
}

void in_symbol(t_qgroup* x, t_symbol*, long argc, t_atom* argv)
{
    // Only the first atom is gathered; any others are ignored.
    if (argc > 0)
        add(x, argv[0]);
}

void bang(t_qgroup* x)
{
    // Unsetting first means no time-out fires after this output.
    clock_unset(x->clock);
    flush(x);
}

// Items are discarded without output, and the clock is left as it was.
void clear(t_qgroup* x) { x->items.count = 0; }

void resized(t_qgroup* x, t_atom_long, t_atom_long size)
{
    // chunk_length refits maxlength to the new size. Items already at or beyond the new length go
    // out at once, which restores count < maxlength.
    x->maxlength = gather::chunk_length(x->maxlength, size);
    if (x->items.count > 0 && x->items.count >= x->maxlength)
        flush(x);
}

// [time-out] [maximum length]: a time-out below 1 ends the arguments.
bool create(t_qgroup* x, lw::Args& a)
{
    x->timeout = kDefaultTimeout;
    x->maxlength = a.size;
    if (a.argc > 0 && a.argv[0].a_type == A_LONG) {
        // A first int below 1 stops reading, so 0 5 keeps the 10 ms default and ignores the 5. A
        // first argument that is not an int is skipped, and the second is still read.
        if (a.argv[0].a_w.w_long < 1)
            return true;
        x->timeout = a.argv[0].a_w.w_long;
    }
    if (a.argc > 1 && a.argv[1].a_type == A_LONG)
        x->maxlength = gather::chunk_length(a.argv[1].a_w.w_long, a.size);
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qgroup> c("qgroup", "Gathers items into a list that ends when none has arrived for a time-out.");
    c.inlet("Data to gather", "Items to gather; each one restarts the time-out.");
    c.inlet("Timeout time", "An int sets the time-out in ms (0 or less: 10); floats, symbols and the other list "
                            "members are gathered.");
    c.outlet(&t_qgroup::outlet, "Lists demarcated by timeout");
    c.arg("time-out", "ms without input that end a list (an int of 1 or more; default 10)");
    c.arg("maximum length", "a list this long goes out at once (1 to maxlistsize; default maxlistsize)");
    c.listsize();
    c.buffer(&t_qgroup::items, lw::along(0));
    c.clock(&t_qgroup::clock, flush);
    c.inputs(in_int, in_float, in_list, "Gathers the number or the members and restarts the time-out.");
    c.message("symbol", in_symbol, "Gathers the symbol and restarts the time-out.", lw::at_every_inlet);
    c.message("bang", bang, "Stops the time-out and sends the gathered list now.", lw::at_every_inlet);
    c.message("dump", flush, "Sends the gathered list now; the time-out runs on.", lw::at_every_inlet);
    c.message("clear", clear, "Discards the gathered items.", lw::at_every_inlet);
    c.create(create);
    c.resized(resized);
    return c.finish();
}
