// qglide: moves towards a target at a fixed speed; how far it has come is read
// from the scheduler's clock at each update, driven by bangs, an internal
// clock, or both. A list is a chain of targets visited in turn.
#include "object.h"

namespace {

struct t_qglide {
    lw::Box box;
    t_clock* clock;
    lw::Buffer targets;
    t_atom_long listpos;
    int16_t listmode;
    double rate; // units per ms
    double current;
    double start;
    double target;
    double lastupdate;
    double interval; // ms between clock updates; 0 = bangs only
    int16_t running;
    void* arrivedout;
    void* outlet;
};

double now()
{
    double t;
    clock_getftime(&t);
    return t;
}

void begin_moving(t_qglide* x)
{
    outlet_float(x->outlet, x->current);
    x->start = x->current;
    x->lastupdate = now();
    if (x->running)
        return;
    x->running = 1;
    if (x->interval != 0) {
        clock_unset(x->clock);
        clock_fdelay(x->clock, x->interval);
    }
}

void arrive(t_qglide* x)
{
    x->current = x->target;
    outlet_bang(x->arrivedout);
    x->running = 0;
    if (!x->listmode)
        return;
    // a list cut short by the size attribute ends where it was cut
    if (x->listpos >= x->targets.count) {
        x->listmode = 0;
        return;
    }
    x->target = atom_getfloat(&x->targets.atoms[x->listpos]);
    x->listpos++;
    begin_moving(x);
}

void update(t_qglide* x)
{
    if (x->current == x->target) {
        x->running = 0;
        outlet_float(x->outlet, x->current);
        return;
    }
    double t = now();
    double dt = t - x->lastupdate;
    x->lastupdate = t;
    if (x->target > x->start) {
        x->current += x->rate * dt;
        if (x->current >= x->target)
            arrive(x);
    }
    if (x->target < x->start) {
        x->current -= x->rate * dt;
        if (x->current <= x->target)
            arrive(x);
    }
    outlet_float(x->outlet, x->current);
}

void tick(t_qglide* x)
{
    if (x->running)
        update(x);
    if (x->interval != 0 && x->running)
        clock_fdelay(x->clock, x->interval);
}

void in_number(t_qglide* x, double v)
{
    x->listmode = 0;
    x->target = v;
    begin_moving(x);
}

void in_int(t_qglide* x, t_atom_long n) { in_number(x, n); }
void in_float(t_qglide* x, double f) { in_number(x, f); }

// Inlet 1: the speed in ms per unit (0 or less: 1); inlet 2: the update
// interval in ms (less than 0: 0, bangs only).
void set_speed(t_qglide* x, long, double v) { x->rate = v > 0 ? 1.0 / v : 1.0; }
void set_interval(t_qglide* x, long, double v) { x->interval = v >= 0 ? v : 0; }

void in_list(t_qglide* x, t_symbol*, long argc, t_atom* argv)
{
    t_atom_long n = lw::fit(argc, x->box.maxlistsize);
    if (n == 0)
        return;
    t_atom* t = x->targets.atoms;
    for (t_atom_long i = 0; i < n; i++) {
        if (argv[i].a_type == A_LONG || argv[i].a_type == A_FLOAT)
            atom_setfloat(&t[i], atom_getfloat(&argv[i]));
        else if (argv[i].a_type == A_SYM)
            atom_setfloat(&t[i], 0);
    }
    x->targets.count = n;
    x->listpos = 1;
    x->listmode = 1;
    x->target = atom_getfloat(&t[0]);
    begin_moving(x);
}

// A list is a chain of targets at every inlet.
void cold_list(t_qglide* x, long, long argc, t_atom* argv) { in_list(x, nullptr, argc, argv); }

void stop(t_qglide* x)
{
    if (!x->running)
        return;
    update(x);
    clock_unset(x->clock);
    x->running = 0;
}

void resume(t_qglide* x) { begin_moving(x); }

void set(t_qglide* x, t_symbol*, long argc, t_atom* argv)
{
    if (argc >= 1 && (argv[0].a_type == A_LONG || argv[0].a_type == A_FLOAT))
        x->current = atom_getfloat(argv);
}

bool create(t_qglide* x, lw::Args& a)
{
    x->rate = 0.1;
    if (a.argc >= 1 && lw::isnum(a.argv[0])) {
        x->current = atom_getfloat(&a.argv[0]);
        x->start = a.argv[0].a_type == A_FLOAT ? x->current : 0;
    }
    if (a.argc >= 2 && lw::isnum(a.argv[1])) {
        // the speed is read as the inlet reads it: 0 or less is 1 ms per unit
        float speed = a.argv[1].a_type == A_FLOAT ? a.argv[1].a_w.w_float : (float)a.argv[1].a_w.w_long;
        x->rate = speed > 0 ? 1.0f / speed : 1.0f;
    }
    if (a.argc >= 3 && lw::isnum(a.argv[2])) {
        double i = atom_getfloat(&a.argv[2]);
        x->interval = i >= 0 ? i : 0;
    }
    x->lastupdate = now();
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qglide> c("qglide", "Moves towards a target at a fixed speed, updated by bangs, by its own clock "
                                     "or both; a list is a chain of targets visited in turn.");
    c.clock(&t_qglide::clock, tick);
    c.create(create);
    c.inlet("New target", "A number to move to, or a list of targets visited in turn; the current value goes out.");
    c.number_inlet("speed in ms/unit", set_speed, cold_list, "The speed in ms per unit (0 or less: 1).");
    c.number_inlet("interval in ms", set_interval, cold_list, "The clock's update interval in ms (0: bangs only).");
    c.outlet(&t_qglide::outlet, "current value ");
    c.outlet(&t_qglide::arrivedout, "Bang at destination");
    c.outlets_past_last();
    c.arg("start speed interval", "the starting value, the speed in ms per unit (10) and the update interval in ms");
    c.listsize();
    c.buffer(&t_qglide::targets, lw::afloat(0));
    c.inputs(in_int, in_float, in_list, "Starts moving towards the number, or along the list of targets.");
    c.message("bang", tick, "Updates the value now and sends it.", lw::at_every_inlet);
    c.message("stop", stop, "Stops where it is.", lw::at_every_inlet);
    c.message("resume", resume, "Moves on towards the target.", lw::at_every_inlet);
    c.message("set", set, "Sets the current value without output.", lw::at_every_inlet);
    return c.finish();
}
