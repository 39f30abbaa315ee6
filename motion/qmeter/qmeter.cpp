// qmeter: a rate queue: at most one item every so many ms, what comes faster
// waits in a ring; lists and messages go out one item at a time, and a bang
// tells when the queue has run empty.
#include "object.h"

namespace {

struct t_qmeter {
    lw::Box box; // box.maxlistsize is the ring size, the attribute qsize
    lw::Buffer ring;
    t_atom_long readpos;
    t_atom_long writepos;
    t_atom_long idle;
    t_atom_long delay;
    t_clock* clock;
    void* dataoutlet;
    void* emptyoutlet;
};

void out(t_qmeter* x, const t_atom& a)
{
    if (a.a_type == A_SYM)
        outlet_anything(x->dataoutlet, atom_getsym(&a), 0, nullptr);
    else
        lw::out_atom(x->dataoutlet, a);
}

void start(t_qmeter* x)
{
    x->idle = 0;
    clock_delay(x->clock, x->delay);
}

// A full ring keeps what it holds: the new item is refused, with the post.
void enqueue(t_qmeter* x, const t_atom& a)
{
    t_atom_long size = x->box.maxlistsize;
    t_atom_long next = size > 0 ? (x->writepos + 1) % size : 0;
    if (size == 0 || next == x->readpos) {
        object_post(nullptr, "Qmeter Overflow!");
        return;
    }
    x->ring.atoms[x->writepos] = a;
    x->writepos = next;
    if (x->idle)
        start(x);
}

// At once when idle (the clock then starts), else queued.
void item(t_qmeter* x, const t_atom& a)
{
    if (x->idle) {
        out(x, a);
        start(x);
    } else
        enqueue(x, a);
}

void tick(t_qmeter* x)
{
    if (x->readpos == x->writepos) {
        x->idle = 1;
        outlet_bang(x->emptyoutlet);
        return;
    }
    t_atom a = x->ring.atoms[x->readpos];
    x->readpos = (x->readpos + 1) % x->box.maxlistsize;
    out(x, a);
    if (x->readpos == x->writepos) {
        x->idle = 1;
        outlet_bang(x->emptyoutlet);
    } else
        clock_delay(x->clock, x->delay);
}

void in_int(t_qmeter* x, t_atom_long n)
{
    if (lw::inlet(x) == 0)
        item(x, lw::along(n));
    else if (n > 0)
        x->delay = n;
}

void in_float(t_qmeter* x, double f) { item(x, lw::afloat(f)); }

void in_list(t_qmeter* x, t_symbol*, long argc, t_atom* argv)
{
    for (long i = 0; i < argc; i++)
        if (lw::isnum(argv[i]) || argv[i].a_type == A_SYM)
            item(x, argv[i]);
}

void in_anything(t_qmeter* x, t_symbol* s, long argc, t_atom* argv)
{
    item(x, lw::asym(s));
    in_list(x, nullptr, argc, argv);
}

void clear(t_qmeter* x)
{
    clock_unset(x->clock);
    x->writepos = x->readpos;
    x->idle = 1;
}

// Positions past a smaller ring start again at 0.
void resized(t_qmeter* x, t_atom_long, t_atom_long newsize)
{
    if (x->writepos >= newsize)
        x->writepos = 0;
    if (x->readpos >= newsize)
        x->readpos = 0;
}

bool create(t_qmeter* x, lw::Args& a)
{
    x->idle = 1;
    x->delay = a.argc > 0 && a.argv[0].a_type == A_LONG && a.argv[0].a_w.w_long > 0 ? a.argv[0].a_w.w_long : 5;
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qmeter> c("qmeter", "A rate queue: lets items through at most one every so many ms, queueing the rest.");
    c.inlet("Numbers to slow", "Items: numbers, list members and message words one at a time.");
    c.inlet("Delay between output", "An int above 0 sets the delay in ms (5 at the start).");
    c.outlet(&t_qmeter::dataoutlet, "data at steady rate");
    c.outlet(&t_qmeter::emptyoutlet, "bang when queue empty", lw::OutletKind::Bang);
    c.arg("delay", "the delay between items in ms, an int above 0 (default 5)");
    c.listsize(2048, lw::SizeDefault::GrowWithCount, "qsize");
    c.buffer(&t_qmeter::ring, lw::along(0));
    c.clock(&t_qmeter::clock, tick);
    c.message("int", in_int, "Left: an item, out at once when idle, else queued. Right: the delay in ms.",
              lw::at_every_inlet);
    c.message("float", in_float, "An item (at either inlet).", lw::at_every_inlet);
    c.message("list", in_list, "Each member an item of its own (at either inlet).", lw::at_every_inlet);
    c.message("anything", in_anything, "The selector, then each argument, as items (at either inlet).", lw::at_every_inlet);
    c.message("clear", clear, "Empties the queue and stops.", lw::at_every_inlet);
    c.create(create);
    c.resized(resized);
    return c.finish();
}
