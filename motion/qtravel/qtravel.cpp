// qtravel: moves a point in three dimensions to a target at a given speed,
// eased in and out along a half cosine or linearly; where it is comes from the
// scheduler's clock whenever it is asked.
#include "../pace.h"
#include "object.h"

#include <cmath>

namespace {

struct t_qtravel {
    lw::Box box;
    t_clock* clock; // arrival
    t_atom loc[3];  // the location as last computed or set, floats
    double speed;   // units per ms
    double vel[3];  // units per ms, linear motion
    double rate;    // pi / travel time, the ease
    double target[3];
    double start[3];
    double half[3];
    double starttime;
    t_atom_long moving;
    t_atom_long arrived;
    t_atom_long linear;
    void* destination;
    void* location;
};

constexpr double kPi = 3.141592654;

double at(const t_qtravel* x, int k) { return atom_getfloat(&x->loc[k]); }

void send_location(t_qtravel* x) { outlet_list(x->location, nullptr, 3, x->loc); }

// Where the motion has brought the point by now, sent out.
void present(t_qtravel* x)
{
    double e = pace::now() - x->starttime;
    for (int k = 0; k < 3; k++) {
        double v = x->linear ? x->start[k] + x->vel[k] * e
                             : x->start[k] + x->half[k] - x->half[k] * std::cos(x->rate * e);
        atom_setfloat(&x->loc[k], v);
    }
    send_location(x);
}

// The travel from `start` by twice `half` takes `time` ms from now.
void run(t_qtravel* x, double time)
{
    x->rate = kPi / time;
    for (int k = 0; k < 3; k++)
        x->vel[k] = 2 * x->half[k] / time;
    x->starttime = pace::now();
    clock_fdelay(x->clock, time);
    x->moving = 1;
}

void arrive(t_qtravel* x)
{
    x->moving = 0;
    x->arrived = 1;
    for (int k = 0; k < 3; k++)
        atom_setfloat(&x->loc[k], x->start[k] + 2 * x->half[k]);
    send_location(x);
}

double distance(const t_qtravel* x) { return 2 * std::sqrt(x->half[0] * x->half[0] + x->half[1] * x->half[1] + x->half[2] * x->half[2]); }

// Coordinates with no number keep their target and do not move. At speed 0
// the point would never arrive: it stays.
void travel(t_qtravel* x, const double to[3], unsigned given)
{
    if (x->moving) {
        clock_unset(x->clock);
        present(x);
        x->moving = 0;
    }
    x->starttime = pace::now();
    for (int k = 0; k < 3; k++) {
        x->start[k] = at(x, k);
        double d = 0;
        if (given & (1u << k)) {
            x->target[k] = to[k];
            d = to[k] - x->start[k];
        }
        x->half[k] = d / 2;
    }
    double dist = distance(x);
    if (dist == 0 || !(x->speed > 0))
        return;
    run(x, dist / x->speed);
}

void stop(t_qtravel* x)
{
    if (!x->moving)
        return;
    present(x);
    clock_unset(x->clock);
    x->moving = 0;
}

// From where linear motion would be by now, at the new speed; nothing left
// to travel is an arrival.
void retime(t_qtravel* x)
{
    clock_unset(x->clock);
    double e = pace::now() - x->starttime;
    for (int k = 0; k < 3; k++) {
        x->start[k] += x->vel[k] * e;
        x->half[k] = (x->target[k] - x->start[k]) / 2;
    }
    double dist = distance(x);
    if (dist == 0) {
        arrive(x);
        return;
    }
    run(x, dist / x->speed);
}

void in_number(t_qtravel* x, double v)
{
    if (!(v > 0)) {
        stop(x);
        return;
    }
    // an endless speed is no speed to travel at: ignored
    if (lw::inlet(x) == 0 || !std::isfinite(v))
        return;
    x->speed = v / 1000;
    if (x->moving)
        retime(x);
}
void in_int(t_qtravel* x, t_atom_long n) { in_number(x, n); }
void in_float(t_qtravel* x, double f) { in_number(x, f); }

void in_list(t_qtravel* x, t_symbol*, long argc, t_atom* argv)
{
    double to[3];
    unsigned given = pace::read3(to, argc, argv);
    travel(x, to, given);
}

void bang(t_qtravel* x)
{
    if (x->moving)
        present(x);
    if (x->arrived) {
        x->arrived = 0;
        outlet_bang(x->destination);
    }
}

void resume(t_qtravel* x)
{
    if (x->moving)
        return;
    // the location is held in single precision: so is the comparison
    bool away = false;
    for (int k = 0; k < 3; k++)
        away = away || (float)x->target[k] != x->loc[k].a_w.w_float;
    if (away)
        travel(x, x->target, 7);
}

void linear(t_qtravel* x, t_atom_long n) { x->linear = n != 0; }

// Only x, y and z are read; a member that is not a number leaves its coordinate.
void set(t_qtravel* x, t_symbol*, long argc, t_atom* argv)
{
    for (long k = 0; k < argc && k < 3; k++)
        if (lw::isnum(argv[k]))
            atom_setfloat(&x->loc[k], atom_getfloat(&argv[k]));
}

void jump(t_qtravel* x, t_symbol*, long argc, t_atom* argv)
{
    for (long k = 0; k < argc && k < 3; k++)
        if (lw::isnum(argv[k])) {
            atom_setfloat(&x->loc[k], atom_getfloat(&argv[k]));
            x->target[k] = atom_getfloat(&argv[k]);
        }
    send_location(x);
    if (x->moving) {
        clock_unset(x->clock);
        x->moving = 0;
    }
}

bool create(t_qtravel* x, lw::Args& a)
{
    for (int k = 0; k < 3; k++)
        atom_setfloat(&x->loc[k], 0);
    if (a.argc >= 1 && lw::isnum(a.argv[0]) && std::isfinite(atom_getfloat(&a.argv[0])))
        x->speed = atom_getfloat(&a.argv[0]) / 1000;
    if (a.argc >= 2 && a.argv[1].a_type == A_LONG && a.argv[1].a_w.w_long == 1)
        x->linear = 1;
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qtravel> c("qtravel", "Moves a point in three dimensions to a target at a given speed, eased or "
                                      "linearly; the location is read from the clock when asked.");
    c.clock(&t_qtravel::clock, arrive);
    c.inlet("New target coordinates", "A list x y z travels there; bang sends where the point is; 0 stops.");
    c.inlet("speed in GL units/second", "The speed in units per second (re-timing a travel); 0 or less stops.");
    c.outlet(&t_qtravel::location, "location list ", lw::OutletKind::Any, "The location, three floats.");
    c.outlet(&t_qtravel::destination, "Bang at destination", lw::OutletKind::Any,
             "After an arrival, a bang at the next bang.");
    c.arg("speed", "units per second; default 0");
    c.arg("linear", "1 moves linearly; default a cosine ease");
    c.message("int", in_int, "0 or less stops; at the right inlet more is the speed.", lw::at_every_inlet);
    c.message("float", in_float, "0 or less stops; at the right inlet more is the speed.", lw::at_every_inlet);
    c.message("list", in_list, "x y z: travels there from where the point is (a missing member stays).",
              lw::at_every_inlet);
    c.message("bang", bang, "Sends the location while moving; after an arrival, bangs the right outlet.");
    c.message("stop", stop, "Stops where the point is, sending the location.");
    c.message("resume", resume, "Travels on to the target from where the point is.");
    c.message("linear", linear, "Nonzero moves linearly; 0 or nothing eases.", lw::optional);
    c.message("set", set, "x y z: the location, silently; a travel goes on.");
    c.message("jump", jump, "x y z: the location and the target at once, sent; a travel stops.");
    c.create(create);
    return c.finish();
}
