// qtally: counts bangs from a start towards an end by an increment, in
// integer or float arithmetic, wrapping around; it bangs at the end of a
// pass and at the start over, and can stop after one pass.
#include "object.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

struct t_qtally {
    lw::Box box;
    t_atom_long start, end, inc, count, last;
    t_atom_long floatmode;
    t_atom_long once;
    t_atom_long enabled;
    double fstart, fend, finc, fcount, flast;
    double factor; // float results are multiples of 1 / factor
    t_atom_long wrapped;
    void* startover;
    void* counted;
    void* atend;
};

t_atom_long clamp32(int64_t v)
{
    if (v > std::numeric_limits<t_atom_long>::max())
        return std::numeric_limits<t_atom_long>::max();
    if (v < std::numeric_limits<t_atom_long>::min())
        return std::numeric_limits<t_atom_long>::min();
    return (t_atom_long)v;
}

// An increment of 0 would never move: it counts by 1.
t_atom_long step_of(t_atom_long i) { return i ? i : 1; }

// Returns whether the count wrapped. The end itself is never reached.
bool advance_int(t_qtally* x)
{
    int64_t s = x->start, e = x->end, i = x->inc, c = x->count;
    bool wrap = false;
    if (s < e && i > 0) {
        c += i;
        if ((wrap = c >= e))
            c = s;
    } else if (e < s && i > 0) {
        c -= i;
        if ((wrap = c <= e))
            c = s;
    } else if (s < e && i < 0) {
        c += i;
        if ((wrap = c < s))
            c = e + i;
    } else if (e < s && i < 0) {
        c -= i;
        if ((wrap = c > s))
            c = e - i;
    }
    x->count = clamp32(c);
    return wrap;
}

// Half to even, on the magnitude.
double round_to(double c, double factor)
{
    double m = std::fabs(c) * factor;
    if (!std::isfinite(m))
        return c;
    double n = std::trunc(m), f = m - n;
    if (f > 0.5 || (f == 0.5 && std::fmod(n, 2) != 0))
        n += 1;
    return std::copysign(n / factor, c);
}

// The wraps keep the overshoot.
bool advance_float(t_qtally* x)
{
    double s = x->fstart, e = x->fend, i = x->finc, c = x->fcount;
    bool wrap = false;
    if (s < e && i > 0) {
        c += i;
        if ((wrap = c >= e))
            c -= e - s;
    } else if (e < s && i > 0) {
        c -= i;
        if ((wrap = c <= e))
            c += s - e;
    } else if (s < e && i < 0) {
        c += i;
        if ((wrap = c < s))
            c += e - s;
    } else if (e < s && i < 0) {
        c -= i;
        if ((wrap = c > s))
            c -= s - e;
    }
    x->fcount = round_to(c, x->factor);
    return wrap;
}

bool advance(t_qtally* x)
{
    bool wrap = x->floatmode ? advance_float(x) : advance_int(x);
    if (wrap)
        x->wrapped = 1;
    return wrap;
}

void bang(t_qtally* x)
{
    if (!x->enabled)
        return;
    if (x->floatmode) {
        x->flast = x->fcount;
        outlet_float(x->counted, x->fcount);
    } else {
        x->last = x->count;
        outlet_int(x->counted, x->count);
    }
    if (x->wrapped) {
        x->wrapped = 0;
        outlet_bang(x->startover);
    }
    t_atom_long was = lockout_set(1);
    bool wrap = advance(x);
    lockout_set(was);
    if (wrap) {
        if (x->once)
            x->enabled = 0;
        outlet_bang(x->atend);
    }
}

// Where a pass begins.
void restart(t_qtally* x)
{
    if (x->floatmode)
        x->fcount = x->finc > 0 ? x->fstart : x->fend;
    else
        x->count = x->inc < 0 ? x->end : x->start;
}

t_atom_long* int_field(t_qtally* x, long inlet)
{
    return inlet == 0 ? &x->count : inlet == 1 ? &x->inc : inlet == 2 ? &x->start : &x->end;
}
double* float_field(t_qtally* x, long inlet)
{
    return inlet == 0 ? &x->fcount : inlet == 1 ? &x->finc : inlet == 2 ? &x->fstart : &x->fend;
}

void set_field(t_qtally* x, long inlet, double v)
{
    if (x->floatmode)
        *float_field(x, inlet) = v;
    else
        *int_field(x, inlet) = inlet == 1 ? step_of(lw::trunc_long(v)) : lw::trunc_long(v);
}

// A float sets and then re-bases: the count goes back to the last output and
// moves on once, silently, so that the next output follows the new setting.
void in_float(t_qtally* x, double f)
{
    long in = lw::inlet(x);
    set_field(x, in, f);
    if (in == 0)
        return;
    if (x->floatmode)
        x->fcount = x->flast;
    else
        x->count = x->last;
    t_atom_long was = lockout_set(1);
    advance(x);
    lockout_set(was);
}

// An int sets without re-basing; in float mode it is taken as a float.
void in_int(t_qtally* x, t_atom_long n)
{
    long in = lw::inlet(x);
    if (x->floatmode)
        *float_field(x, in) = (double)n;
    else
        *int_field(x, in) = in == 1 ? step_of(n) : n;
}

// The members for end, start, increment and count, by how many there are.
struct Roles {
    const t_atom* count = nullptr;
    const t_atom* inc = nullptr;
    const t_atom* start = nullptr;
    const t_atom* end = nullptr;
};

Roles roles(long argc, const t_atom* argv, int most)
{
    Roles r;
    long n = argc < most ? argc : most;
    const t_atom* slots[4] = {};
    // filled from the end: one member is the end, two start and end ...
    for (long k = 0; k < n; k++)
        slots[4 - n + k] = &argv[k];
    r.count = slots[0];
    r.inc = slots[1];
    r.start = slots[2];
    r.end = slots[3];
    return r;
}

void in_list(t_qtally* x, t_symbol*, long argc, t_atom* argv)
{
    if (argc <= 0)
        return;
    Roles r = roles(argc, argv, 4);
    bool wasfloat = x->floatmode;
    if (r.end->a_type == A_FLOAT)
        x->floatmode = 1;
    else if (r.end->a_type == A_LONG)
        x->floatmode = 0;
    if (x->floatmode && !wasfloat) {
        x->finc = x->inc;
        if (argc == 1)
            x->fstart = x->start;
    } else if (!x->floatmode && wasfloat)
        x->inc = step_of(lw::trunc_long(x->finc));
    const t_atom* members[4] = {r.count, r.inc, r.start, r.end};
    for (long in = 0; in < 4; in++)
        if (members[in] && lw::isnum(*members[in]))
            set_field(x, in, atom_getfloat(members[in]));
    if (argc < 4)
        restart(x);
}

void reset(t_qtally* x)
{
    x->enabled = 1;
    if (x->floatmode)
        x->fcount = x->fstart;
    else
        x->count = x->start;
}

void once(t_qtally* x, t_atom_long n) { x->once = n != 0; }

void precision(t_qtally* x, t_atom_long n)
{
    n = n < -8 ? -8 : n > 8 ? 8 : n;
    x->factor = std::pow(10.0, (double)n);
}

bool create(t_qtally* x, lw::Args& a)
{
    x->end = std::numeric_limits<t_atom_long>::max();
    x->inc = 1;
    x->finc = 1.0;
    x->enabled = 1;
    x->factor = 10000;
    Roles r = roles(a.argc, a.argv, 3);
    const t_atom* given[4] = {nullptr, r.inc, r.start, r.end};
    // an int fills the integer field, a float the float one; a float end
    // selects float mode, and the int arguments are then taken as floats too
    for (long in = 1; in < 4; in++) {
        if (!given[in])
            continue;
        if (given[in]->a_type == A_LONG)
            *int_field(x, in) = in == 1 ? step_of(given[in]->a_w.w_long) : given[in]->a_w.w_long;
        else if (given[in]->a_type == A_FLOAT)
            *float_field(x, in) = given[in]->a_w.w_float;
    }
    x->floatmode = r.end && r.end->a_type == A_FLOAT;
    for (long in = 1; in < 4; in++)
        if (x->floatmode && given[in] && given[in]->a_type == A_LONG)
            *float_field(x, in) = *int_field(x, in);
    restart(x);
    x->last = x->count;
    x->flast = x->fcount;
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qtally> c("qtally", "Counts bangs from a start towards an end by an increment, wrapping around, in "
                                    "integer or float arithmetic.");
    c.inlet("Count bangs.", "bang outputs the count and moves on; a number sets the count.");
    c.inlet("Increment", "The increment.");
    c.inlet("Start value", "The start value.");
    c.inlet("End value", "The end value, never output itself.");
    c.outlet(&t_qtally::startover, "Bang on start over.", lw::OutletKind::Any, "A bang with the first count of a pass.");
    c.outlet(&t_qtally::counted, "Count output", lw::OutletKind::Any, "The count, int or float by the mode.");
    c.outlet(&t_qtally::atend, "Bang at end", lw::OutletKind::Any, "A bang with the last count of a pass.");
    c.arg("end", "one argument: the end (a float selects float mode)");
    c.arg("start end", "two: the start and the end");
    c.arg("increment start end", "three: the increment, the start and the end");
    c.message("bang", bang, "Outputs the count and moves it on.", lw::at_every_inlet);
    c.message("int", in_int, "Left: the count; inlets 1 to 3: increment, start, end (no output).",
              lw::at_every_inlet);
    c.message("float", in_float, "As int; at inlets 1 to 3 the count then moves on from the last output.",
              lw::at_every_inlet);
    c.message("list", in_list, "end; start end; increment start end; count increment start end.",
              lw::at_every_inlet);
    c.message("reset", reset, "Back to the start, enabled again.");
    c.message("once", once, "Nonzero stops after one pass.", lw::optional);
    c.message("precision", precision, "Float results are rounded to this many decimals (-8 to 8).", lw::optional);
    c.create(create);
    return c.finish();
}
