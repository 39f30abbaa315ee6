// qcrossing: bangs when its input passes a target point, with hysteresis:
// after firing the input must go back beyond a reset point first. With the
// two points equal it bangs on every crossing, either way.
#include "object.h"

namespace {

// Falling is used when the reset point lies above the target, Rising when it lies below, and
// Crossing when the two are equal; direct picks one each time a point changes.
enum Direction : t_atom_long { Falling = 0, Rising = 1, Crossing = 2 };

// A point in both forms: ints are tested against the int one, floats against the float one.
struct Point {
    t_atom_long i;
    double f;
};

struct t_qcrossing {
    lw::Box box;
    t_atom_long floatkind; // the points are compared as floats to find the direction
    t_atom_long direction;
    Point target;
    Point reset;
    // Set to 1 after a Falling or Rising bang and cleared when the input goes back beyond the
    // reset point or on a reset message. Crossing mode never sets it.
    t_atom_long fired;
    // The last tested input, with ints and floats kept apart. Only Crossing mode reads it.
    Point previous;
    void* outlet;
};

// With int target 10 and reset 12, the reset is above, so the mode is Falling: it bangs on the way
// down to 10 once the input has been at 12 or more. The comparison form is fixed by floatkind,
// which only create sets.
void direct(t_qcrossing* x)
{
    bool above = x->floatkind ? x->reset.f > x->target.f : x->reset.i > x->target.i;
    bool below = x->floatkind ? x->reset.f < x->target.f : x->reset.i < x->target.i;
    x->direction = above ? Falling : below ? Rising : Crossing;
}

// This is a template so that int inputs are compared with the int points and float inputs with the
// double points, without any conversion.
template <class V>
void test(t_qcrossing* x, V v, V target, V reset, V& previous)
{
    bool fire = false;
    switch (x->direction) {
    case Falling:
        if (v >= reset)
            x->fired = 0;
        // With Falling, target 10 and reset 12, the inputs 15, 9, 8, 13, 10 give bangs at 9 and at
        // 10. The 15 and the 13 re-arm; the 8 is blocked because fired is set.
        fire = v <= target && !x->fired;
        break;
    case Rising:
        if (v <= reset)
            x->fired = 0;
        fire = v >= target && !x->fired;
        break;
    default:
        // Strict on the far side: with target 5, moving from 4 to 5 does not bang, but then moving
        // from 5 to 6 does. An input that stays at 5 never bangs.
        fire = (previous <= target && v > target) || (previous >= target && v < target);
        break;
    }
    // It is updated in every mode, so switching to Crossing compares against the latest input.
    previous = v;
    if (fire && x->direction != Crossing)
        x->fired = 1;
    if (fire)
        outlet_bang(x->outlet);
}

Point point_of(const t_atom& a)
{
    if (a.a_type == A_FLOAT)
        return Point{lw::trunc_long(a.a_w.w_float), a.a_w.w_float};
    return Point{a.a_w.w_long, (double)a.a_w.w_long};
}

// At the left inlet the atom's own type picks the form tested, whatever floatkind says. The other
// inlets replace the target or reset in both forms and then recompute the direction.
void number(t_qcrossing* x, long inlet, const t_atom& a)
{
    if (inlet == 0) {
        if (a.a_type == A_LONG)
            test(x, a.a_w.w_long, x->target.i, x->reset.i, x->previous.i);
        else
            test(x, (double)a.a_w.w_float, x->target.f, x->reset.f, x->previous.f);
        return;
    }
    (inlet == 1 ? x->target : x->reset) = point_of(a);
    direct(x);
}

void in_int(t_qcrossing* x, t_atom_long n) { number(x, lw::inlet(x), lw::along(n)); }

void in_float(t_qcrossing* x, double f)
{
    long in = lw::inlet(x);
    if (in == 0) {
        // the double as it came
        test(x, f, x->target.f, x->reset.f, x->previous.f);
        return;
    }
    (in == 1 ? x->target : x->reset) = Point{lw::trunc_long(f), f};
    direct(x);
}

// Each number in turn, as if it came alone.
void in_list(t_qcrossing* x, t_symbol*, long argc, t_atom* argv)
{
    // Members go in turn to the list's own inlet, so at the middle inlet the last number ends up
    // as the target. Members that are not numbers are skipped.
    long in = lw::inlet(x);
    for (long k = 0; k < argc; k++)
        if (lw::isnum(argv[k]))
            number(x, in, argv[k]);
}

// After this, the next time the input reaches the target it bangs, even if it has not passed the
// reset point.
void rearm(t_qcrossing* x) { x->fired = 0; }

void assist(t_qcrossing* x, void*, long kind, long index, char* s)
{
    if (kind == ASSIST_INLET)
        lw::assist_copy(s, lw::text_or_last({"Value to test", "Target point", "Reset point"}, index));
    else
        lw::assist_copy(s, index != 0                 ? "default"
                           : x->direction == Falling ? "bang if below target and has been above reset"
                                                      : "bang if above target and has been below reset");
}

bool create(t_qcrossing* x, lw::Args& a)
{
    // a symbol first: no arguments at all
    if (a.argc >= 1 && lw::isnum(a.argv[0])) {
        x->floatkind = a.argv[0].a_type == A_FLOAT;
        x->target = point_of(a.argv[0]);
        // Without a second number the reset equals the target, which makes the object a Crossing
        // detector.
        x->reset = a.argc >= 2 && lw::isnum(a.argv[1]) ? point_of(a.argv[1]) : x->target;
    }
    // This runs even without arguments, so the direction always matches the points that are in
    // place.
    direct(x);
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qcrossing> c("qcrossing", "Bangs when the input passes a target point, then waits until it has "
                                          "gone back beyond a reset point; equal points bang on every crossing.");
    c.inlet("Value to test", "An int or float to test; a list tests each member in turn.");
    c.inlet("Target point", "The target point.");
    c.inlet("Reset point", "The reset point.");
    c.outlet(&t_qcrossing::outlet, "bang if above target and has been below reset", lw::OutletKind::Any,
             "A bang at each crossing (the text says which way: below target for a falling detector).");
    c.arg("target", "the target point; a float compares the points as floats");
    c.arg("reset", "the reset point; default the target");
    c.message("int", in_int, "Left: tests it; middle: the target; right: the reset point.", lw::at_every_inlet);
    c.message("float", in_float, "Left: tests it; middle: the target; right: the reset point.", lw::at_every_inlet);
    c.message("list", in_list, "Each number in turn, as if it came alone.", lw::at_every_inlet);
    c.message("reset", rearm, "Re-arms a detector that has fired.");
    c.assist(assist);
    c.create(create);
    return c.finish();
}
