// qseries: runs of integers from a start to an end, and a counter that goes
// on from the last run one step per bang.
#include "../gather.h"

#include <cstdint>

namespace {

struct t_qseries {
    lw::Box box;
    lw::Buffer out;  // the last run, int atoms
    t_atom_long start;
    t_atom_long step; // 1 or more
    int64_t last;     // what a bang moves on from; after reset it may lie one step outside the ints
    void* outlet;
};

t_atom_long clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (t_atom_long)v; }

// |d|, 0 becomes 1; the largest int stands for |-2147483648|.
t_atom_long positive(t_atom_long d) { return d == 0 ? 1 : clamp32(d < 0 ? -(int64_t)d : d); }

// The output a run is written into, stopping at maxlistsize.
struct Run {
    t_qseries* x;
    t_atom_long k = 0;
    bool put(int64_t v)
    {
        if (k >= x->box.maxlistsize)
            return false;
        atom_setlong(&x->out.atoms[k++], (t_atom_long)v);
        return true;
    }
    // From a towards b by the step, b left out; a alone when they are equal.
    bool toward(int64_t a, int64_t b)
    {
        int64_t d = x->step;
        if (a == b)
            return put(a);
        for (int64_t v = a; a < b ? v < b : v > b; v += a < b ? d : -d)
            if (!put(v))
                return false;
        return true;
    }
};

void finish(t_qseries* x, const Run& r, bool send)
{
    x->out.count = r.k;
    if (r.k > 0)
        x->last = atom_getlong(&x->out.atoms[r.k - 1]);
    if (send)
        lw::out_single_or_list(x->outlet, r.k, x->out.atoms);
}

void in_int(t_qseries* x, t_atom_long n)
{
    switch (lw::inlet(x)) {
    case 0: {
        Run r{x};
        if (x->start == n || r.toward(x->start, n))
            r.put(n);
        finish(x, r, true);
        break;
    }
    case 1:
        x->start = n;
        break;
    default:
        x->step = positive(n);
    }
}

void in_float(t_qseries* x, double f) { in_int(x, lw::trunc_long(f)); }

// Runs through consecutive members, then the last member; symbols are passed over.
void in_list(t_qseries* x, t_symbol*, long argc, t_atom* argv)
{
    Run r{x};
    bool any = false, room = true;
    int64_t prev = 0;
    for (long i = 0; i < argc && room; i++) {
        if (!lw::isnum(argv[i]))
            continue;
        int64_t v = atom_getlong(&argv[i]);
        if (any)
            room = r.toward(prev, v);
        prev = v;
        any = true;
    }
    if (any && room)
        r.put(prev);
    finish(x, r, lw::inlet(x) == 0);
}

// Rising, falling or level, by the output's last two items.
int direction(const t_qseries* x)
{
    t_atom_long a = atom_getlong(&x->out.atoms[x->out.count - 2]);
    t_atom_long b = atom_getlong(&x->out.atoms[x->out.count - 1]);
    return (a < b) - (a > b);
}

void bang(t_qseries* x)
{
    if (x->out.count < 2)
        return;
    x->last = clamp32(x->last + direction(x) * (int64_t)x->step);
    outlet_int(x->outlet, (t_atom_long)x->last);
}

// The output -2 -1 (rising), so that the first bang sends the start.
void prime(t_qseries* x)
{
    x->out.count = 0;
    if (x->box.maxlistsize >= 2) {
        atom_setlong(&x->out.atoms[0], -2);
        atom_setlong(&x->out.atoms[1], -1);
        x->out.count = 2;
    }
    x->last = (int64_t)x->start - x->step;
}

// The next bang sends the start.
void reset(t_qseries* x)
{
    if (x->out.count < 2)
        prime(x);
    else
        x->last = (int64_t)x->start - direction(x) * (int64_t)x->step;
}

bool create(t_qseries* x, lw::Args& a)
{
    x->start = a.argc > 0 && lw::isnum(a.argv[0]) ? atom_getlong(&a.argv[0]) : 0;
    x->step = positive(a.argc > 1 && lw::isnum(a.argv[1]) ? atom_getlong(&a.argv[1]) : 1);
    prime(x);
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qseries> c("qseries", "Makes runs of integers from a start to an end, and counts on from them.");
    c.inlet("Set end and trigger output.", "The end: the run from the start to it goes out.");
    c.inlet("Start value.", "The start of the runs.");
    c.inlet("Interval (absolute).", "The step, made positive (0 is 1).");
    c.outlet(&t_qseries::outlet, "List of integers from start to end.");
    c.arg("start", "the start (default 0)");
    c.arg("step", "the step, made positive (default 1)");
    c.listsize(lw::kLargeListSize);
    c.buffer(&t_qseries::out, lw::along(0));
    c.message("int", in_int, "Left: the end, and the run goes out; middle: the start; right: the step.",
              lw::at_every_inlet);
    c.message("float", in_float, "Truncated, then as an int at that inlet.", lw::at_every_inlet);
    c.message("list", in_list, "Runs through consecutive members; sent at the left inlet only.",
              lw::at_every_inlet);
    c.message("bang", bang, "Sends the last value moved one step on in the direction of the last run.",
              lw::at_every_inlet);
    c.message("reset", reset, "The next bang sends the start.", lw::at_every_inlet);
    c.create(create);
    return c.finish();
}
