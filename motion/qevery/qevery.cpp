// qevery: passes only some of its inputs, every n-th or by a repeating
// pattern of intervals, and bangs with the input that ends the pattern.
#include "object.h"

#include <cstdint>

namespace {

constexpr int kMostIntervals = 32;

struct t_qevery {
    lw::Box box;
    t_atom_long intervals[kMostIntervals + 1]; // room for the 1 after a last 0
    t_atom_long count;
    t_atom_long position;
    int64_t counter; // inputs counted at the present position
    void* passed;
    void* patternend;
};

// The first input after priming passes and ends the pattern.
void prime(t_qevery* x)
{
    x->position = x->count - 1;
    x->counter = (int64_t)x->intervals[x->position] - 1;
}

t_atom_long interval_of(const t_atom& a)
{
    if (a.a_type == A_LONG)
        return a.a_w.w_long;
    if (a.a_type == A_FLOAT)
        return lw::trunc_long(a.a_w.w_float);
    return 1;
}

// At most 32 intervals are read; a last interval of 0 (which would block at
// once) is followed by a 1.
void set_pattern(t_qevery* x, long argc, const t_atom* argv)
{
    long n = argc < kMostIntervals ? argc : kMostIntervals;
    for (long i = 0; i < n; i++)
        x->intervals[i] = interval_of(argv[i]);
    x->count = n;
    if (x->intervals[n - 1] == 0)
        x->intervals[x->count++] = 1;
    prime(x);
}

// Counts one input; true when it passes (after the end bang, if it ends the pattern).
bool passes(t_qevery* x)
{
    t_atom_long v = x->intervals[x->position];
    // 0 blocks; a negative interval is never counted up to once the count is past it
    if (v == 0 || (v < 0 && x->counter >= 0))
        return false;
    if (++x->counter != v)
        return false;
    bool last = x->position == x->count - 1;
    x->position = last ? 0 : x->position + 1;
    x->counter = 0;
    if (last)
        outlet_bang(x->patternend);
    return true;
}

void data(t_qevery* x, t_symbol* s, long argc, t_atom* argv)
{
    if (passes(x))
        outlet_anything(x->passed, s, argc, argv);
}

void bang(t_qevery* x)
{
    if (passes(x))
        outlet_bang(x->passed);
}

void in_int(t_qevery* x, t_atom_long n)
{
    if (lw::inlet(x)) {
        t_atom a = lw::along(n);
        set_pattern(x, 1, &a);
        return;
    }
    if (passes(x))
        outlet_int(x->passed, n);
}

void in_float(t_qevery* x, double f)
{
    if (passes(x))
        outlet_float(x->passed, f);
}

void in_list(t_qevery* x, t_symbol*, long argc, t_atom* argv)
{
    if (lw::inlet(x)) {
        if (argc > 0)
            set_pattern(x, argc, argv);
        return;
    }
    if (passes(x))
        outlet_list(x->passed, nullptr, argc, argv);
}

void reset(t_qevery* x) { prime(x); }

bool create(t_qevery* x, lw::Args& a)
{
    if (a.argc == 0) {
        t_atom two = lw::along(2);
        set_pattern(x, 1, &two);
    } else if (a.argc == 1) {
        // one argument: an int, or else 1
        t_atom one = lw::along(a.argv[0].a_type == A_LONG ? a.argv[0].a_w.w_long : 1);
        set_pattern(x, 1, &one);
    } else
        set_pattern(x, a.argc, a.argv);
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qevery> c("qevery", "Passes every n-th input, or inputs by a repeating pattern of intervals, and "
                                    "bangs with the input that ends the pattern.");
    c.inlet("Data to strain", "Any message is an input; those that pass go out unchanged.");
    c.inlet("Interval", "An int or a list of ints is a new interval pattern; other messages are inputs.");
    c.outlet(&t_qevery::passed, "Occasional inputs", lw::OutletKind::Any, "The inputs that pass.");
    c.outlet(&t_qevery::patternend, "default", lw::OutletKind::Any,
             "A bang before the input that ends the pattern.");
    c.arg("intervals", "one interval, or a pattern of up to 32; default 2");
    c.message("int", in_int, "An input; at the right inlet, the interval.", lw::at_every_inlet);
    c.message("float", in_float, "An input.", lw::at_every_inlet);
    c.message("list", in_list, "An input; at the right inlet, the interval pattern.", lw::at_every_inlet);
    c.message("bang", bang, "An input.", lw::at_every_inlet);
    c.message("anything", data, "An input.", lw::at_every_inlet);
    c.message("reset", reset, "The next input passes, and the pattern starts over after it.", lw::at_every_inlet);
    c.create(create);
    return c.finish();
}
