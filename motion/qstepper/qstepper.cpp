// qstepper: a value that inc and dec move by a step size, kept within a
// minimum and a maximum.
#include "object.h"

#include <cstdint>
#include <limits>

namespace {

// Keeps an integer value between a minimum and a maximum. inc and dec go through move, which adds
// or subtracts a step, brings the result back to a limit and sends it, while an int at the left
// sets the value and sends it directly. set and clear change the value silently and raise justset,
// so the next inc or dec sends that value unmoved; send_value lowers the flag again. The limits
// are applied only inside move.
struct t_qstepper {
    lw::Box box;
    t_atom_long value;
    t_atom_long initial;
    t_atom_long maximum;
    t_atom_long minimum;
    t_atom_long justset; // the next inc or dec sends the value as it is
    t_atom_long step;
    void* outlet;
};

void send_value(t_qstepper* x)
{
    x->justset = 0;
    outlet_int(x->outlet, x->value);
}

// The sum is taken in 64 bits and brought back within the limits, where it
// always fits.
void move(t_qstepper* x, long argc, t_atom* argv, int sign, bool up)
{
    int64_t v = x->value;
    if (!x->justset) {
        // A number given with inc or dec, truncated, replaces the step for this move only;
        // otherwise the stored step is used.
        int64_t by = argc >= 1 && lw::isnum(argv[0]) ? lw::trunc_long(atom_getfloat(&argv[0])) : x->step;
        v += sign * by;
    }
    // The limit chosen follows the direction, not the side crossed: with limits 0 to 10, value 2
    // and step -5, inc gives -3 and lands on 10. A set value past a limit is brought in here too,
    // even though it is not moved.
    if (v > x->maximum || v < x->minimum)
        v = up ? x->maximum : x->minimum;
    x->value = (t_atom_long)v;
    send_value(x);
}

void inc(t_qstepper* x, t_symbol*, long argc, t_atom* argv) { move(x, argc, argv, 1, true); }
void dec(t_qstepper* x, t_symbol*, long argc, t_atom* argv) { move(x, argc, argv, -1, false); }

void in_int(t_qstepper* x, t_atom_long n)
{
    if (lw::inlet(x)) {
        // The right inlet only stores the step; nothing is sent.
        x->step = n;
        return;
    }
    // No limits here: the value is sent as given.
    x->value = n;
    send_value(x);
}

void in_float(t_qstepper* x, double f)
{
    if (lw::inlet(x) == 0)
        in_int(x, lw::trunc_long(f));
}

void set(t_qstepper* x, t_atom_long n)
{
    x->value = n;
    x->justset = 1;
}

void clear(t_qstepper* x) { set(x, x->initial); }
// The value is not checked against a new limit until the next inc or dec.
void min(t_qstepper* x, t_atom_long n) { x->minimum = n; }
void max(t_qstepper* x, t_atom_long n) { x->maximum = n; }

bool create(t_qstepper* x, lw::Args& a)
{
    x->maximum = std::numeric_limits<t_atom_long>::max();
    x->minimum = std::numeric_limits<t_atom_long>::min();
    x->step = 1;
    t_atom_long v[4];
    // Each argument is truncated through atom_getfloat, so 2.9 becomes 2.
    for (long i = 0; i < a.argc && i < 4; i++)
        v[i] = lw::trunc_long(atom_getfloat(&a.argv[i]));
    switch (a.argc) {
    case 1:
        x->step = v[0];
        break;
    case 4:
        x->maximum = v[3];
        [[fallthrough]];
    case 3:
        x->minimum = v[2];
        [[fallthrough]];
    case 2:
        x->initial = v[0];
        x->step = v[1];
        break;
    default: // none, or more than four: the defaults
        break;
    }
    x->value = x->initial;
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qstepper> c("qstepper", "A value that inc and dec move by a step size within a minimum and a maximum.");
    c.inlet("inc,dec or int to set", "inc and dec step the value; an int sets it and sends it.");
    c.inlet("stepsize", "An int is the step size.");
    c.outlet(&t_qstepper::outlet, "current value", lw::OutletKind::Any, "The value.");
    c.arg("step", "one argument: the step size (default 1)");
    c.arg("initial step [min [max]]", "two to four: the initial value, the step size and the limits");
    c.message("int", in_int, "Left: the value, sent; right: the step size.", lw::at_every_inlet);
    c.message("float", in_float, "Left: the value, truncated and sent.");
    c.message("inc", inc, "Adds the step size (or the number given) and sends the value; above the maximum or "
                          "below the minimum, the maximum.");
    c.message("dec", dec, "Subtracts the step size (or the number given) and sends the value; out of range, the "
                          "minimum.");
    c.message("set", set, "The value, silently; the next inc or dec sends it as it is.");
    c.message("clear", clear, "Back to the initial value, silently, as set does.");
    c.message("min", min, "The minimum.");
    c.message("max", max, "The maximum.");
    c.create(create);
    return c.finish();
}
