// qpickup: soft takeover. Controller values pass through until a value is set
// from elsewhere; the output then moves (at once, or ramping) to the set value
// and stays latched there until the controller reaches or passes through it.
#include "../pace.h"
#include "object.h"

#include <cmath>

namespace {

// Ramps step at most this often, except integer ramps with time enough for
// unit steps.
constexpr double kGranularity = 20;

struct t_qpickup {
    lw::Box box;
    t_clock* clock;
    lw::Buffer stored; // the last list value
    float previous;    // the controller's last value
    t_atom_long latched;
    t_atom_long floatmode;
    // the ramp: step k of `steps` falls on beat k and is start + distance * k / steps
    double target;
    double storedtime;
    double current;
    double start;
    double distance;
    t_atom_long steps;
    t_atom_long stepsleft;
    double segtime;
    pace::Beat beat;
    void* state;
    void* data;
};

void out_value(t_qpickup* x, double v)
{
    if (x->floatmode)
        outlet_float(x->data, v);
    else
        outlet_int(x->data, lw::trunc_long(v));
}

// A value as the mode holds it.
double by_mode(const t_qpickup* x, double v) { return x->floatmode ? v : (double)lw::trunc_long(v); }

void step(t_qpickup* x)
{
    if (--x->stepsleft > 0) {
        x->current = x->start + x->distance * (double)(x->steps - x->stepsleft) / (double)x->steps;
        out_value(x, x->current);
        x->beat.count++;
        x->beat.arm(x->clock);
        return;
    }
    x->current = x->target;
    out_value(x, x->target);
}

void ramp(t_qpickup* x, t_atom_long steps, double time)
{
    x->start = x->current;
    x->distance = x->target - x->current;
    x->steps = x->stepsleft = steps;
    x->beat.begin(pace::now(), time, 1, (double)steps);
    x->beat.arm(x->clock);
}

// Steps of at most kGranularity ms that end exactly at the segment time.
t_atom_long granular_steps(double t)
{
    double parts = std::ceil(t / kGranularity);
    return parts >= 1 ? lw::trunc_long(parts) : 1;
}

// Moves the output to v in the segment time; reaching it sends only the
// value. In integer mode, with time enough, the output moves in unit steps
// (never repeating a value), else as a float ramp does (truncated).
void move_to(t_qpickup* x, double v)
{
    clock_unset(x->clock);
    v = by_mode(x, v);
    x->target = v;
    double t = x->segtime;
    if (t == 0 || (x->floatmode && x->current == v)) {
        x->current = v;
        out_value(x, v);
        return;
    }
    double d = std::fabs(v - x->current);
    if (x->floatmode || t <= kGranularity * d)
        ramp(x, granular_steps(t), t);
    else if (d == 0)
        ramp(x, 1, t); // the same value: sent again after the segment time
    else
        ramp(x, lw::trunc_long(d), t);
}

void latch_on(t_qpickup* x)
{
    if (x->latched)
        return;
    x->latched = 1;
    outlet_int(x->state, 0);
}

// The controller has picked the value up when it is on it or has passed
// through it since its last value. Every controller value is remembered, so
// that a later latch compares with where the controller really was.
void pickup_test(t_qpickup* x, double v)
{
    double c = x->current, p = x->previous;
    if (x->latched && (v == c || (v < c && c <= p) || (p <= c && c < v))) {
        x->latched = 0;
        clock_unset(x->clock);
        outlet_int(x->state, 1);
    }
    x->previous = (float)v;
}

void controller(t_qpickup* x, double v)
{
    pickup_test(x, v);
    if (x->latched)
        return;
    x->current = by_mode(x, v);
    out_value(x, v);
}

void set_value(t_qpickup* x, double v)
{
    x->stored.count = 0;
    latch_on(x);
    x->segtime = x->storedtime;
    move_to(x, v);
}

void in_number(t_qpickup* x, double v)
{
    if (lw::inlet(x))
        set_value(x, v);
    else
        controller(x, v);
}
void in_int(t_qpickup* x, t_atom_long n) { in_number(x, n); }
void in_float(t_qpickup* x, double f) { in_number(x, f); }

void send_stored(t_qpickup* x) { lw::out_message(x->data, x->stored.count, x->stored.atoms); }

void keep(t_qpickup* x, long argc, t_atom* argv)
{
    lw::buffer_copy(x->stored, x->box.maxlistsize, argc, argv);
    x->current = atom_getfloat(&argv[0]);
}

void in_list(t_qpickup* x, t_symbol*, long argc, t_atom* argv)
{
    if (argc <= 0)
        return;
    if (lw::inlet(x)) {
        clock_unset(x->clock);
        latch_on(x);
        keep(x, argc, argv);
        send_stored(x);
        return;
    }
    pickup_test(x, atom_getfloat(&argv[0]));
    if (x->latched)
        return;
    keep(x, argc, argv);
    send_stored(x);
}

void bang(t_qpickup* x)
{
    if (x->stored.count > 0)
        send_stored(x);
    else
        out_value(x, x->current);
}

// A value set from elsewhere, without output on the left; a ramp on its way stops.
void latch(t_qpickup* x, t_symbol*, long argc, t_atom* argv)
{
    clock_unset(x->clock);
    x->latched = 1;
    x->current = argc >= 1 && lw::isnum(argv[0]) ? by_mode(x, atom_getfloat(&argv[0])) : 0;
    outlet_int(x->state, 0);
}

void clear(t_qpickup* x)
{
    x->latched = 0;
    outlet_int(x->state, 1);
}

void time(t_qpickup* x, t_atom_long n)
{
    x->storedtime = n > 0 ? n : 0;
    x->segtime = x->storedtime;
}

bool create(t_qpickup* x, lw::Args& a)
{
    x->latched = 1;
    if (a.argc >= 1 && lw::isnum(a.argv[0])) {
        x->floatmode = a.argv[0].a_type == A_FLOAT;
        x->current = atom_getfloat(&a.argv[0]);
    }
    x->start = x->target = x->current;
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qpickup> c("qpickup", "Soft takeover: controller values pass until a value is set from elsewhere, "
                                      "then wait until the controller picks that value up.");
    c.inlet("Data from controller", "Controller values: they pass while released.");
    c.inlet("Data to set latch.", "A value set from elsewhere: latches and moves the output there.");
    c.outlet(&t_qpickup::data, "Data from controller if latch is off", lw::OutletKind::Any,
             "The output value (int or float by the mode), or the stored list.");
    c.outlet(&t_qpickup::state, "1 if controller active, 0 if latched", lw::OutletKind::Any,
             "1 when the controller picks the value up, 0 when a set value latches.");
    c.arg("value", "the latched value to start with; a float selects float mode");
    c.listsize();
    c.buffer(&t_qpickup::stored, lw::along(0));
    c.clock(&t_qpickup::clock, step);
    c.message("int", in_int, "Left: a controller value; right: a value to latch at.", lw::at_every_inlet);
    c.message("float", in_float, "Left: a controller value; right: a value to latch at.", lw::at_every_inlet);
    c.message("list", in_list, "Left: a controller list (its first member tested); right: a list to latch at.",
              lw::at_every_inlet);
    c.message("bang", bang, "Sends the stored list, or else the present value.");
    c.message("latch", latch, "Latches at the value given (0 without one), sending nothing on the left.");
    c.message("clear", clear, "Releases the latch.");
    c.message("time", time, "The time, in ms, a set value takes to reach the output (0: at once).");
    c.create(create);
    return c.finish();
}
