// qgravity: a body moving in three dimensions around an origin under an
// inverse-square pull, one step per bang; it can be set on a circular (or
// more or less eccentric) orbit about an axis.
#include "../pace.h"
#include "object.h"

#include <cmath>

namespace {

struct t_qgravity {
    lw::Box box;
    // Kept relative to the origin, so moving the origin carries the body with it.
    double pos[3]; // relative to the origin
    // Reused for each output by pace::out3.
    t_atom out[3];
    // This field and startvel are the snapshot that reset restores.
    double startpos[3];
    double vel[3]; // units per step
    double startvel[3];
    double axis[3];
    double origin[3];
    // The acceleration at distance r is gravity / r², towards the origin.
    double gravity;
    // Holds the square root of the shape message's value.
    double shape;
    double radius; // capture
    // When this is 0, a bang only sends the position.
    t_atom_long running;
    void* captured;
    void* position;
};

double length(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void output(t_qgravity* x)
{
    double p[3];
    for (int k = 0; k < 3; k++)
        p[k] = x->origin[k] + x->pos[k];
    pace::out3(x->position, x->out, p);
}

void copy3(double to[3], const double from[3])
{
    for (int k = 0; k < 3; k++)
        to[k] = from[k];
}

// A body at the centre, or where the pull is too weak to orbit, is given no speed.
void orbit(t_qgravity* x)
{
    const double* p = x->pos;
    const double* a = x->axis;
    // n is p × a, which is perpendicular to both the position and the axis, so the velocity is
    // tangent to a circle about the axis.
    double n[3] = {p[1] * a[2] - p[2] * a[1], p[2] * a[0] - p[0] * a[2], p[0] * a[1] - p[1] * a[0]};
    double r = length(p), nl = length(n);
    double pull = r > 0 ? x->gravity / r : 0;
    // The circular speed is sqrt(gravity / r). With gravity 1000, pos (10,0,0) and axis (0,1,0): n
    // = (0,0,10), pull 100, speed 10 × shape, so vel = (0,0,10 × shape). A negative gravity, or a
    // position along the axis, gives zero speed.
    double speed = pull > 0 ? std::sqrt(pull) * x->shape : 0;
    for (int k = 0; k < 3; k++)
        x->vel[k] = nl > 0 ? n[k] / nl * speed : 0;
}

void step(t_qgravity* x)
{
    // When stopped, a bang still sends the position, unchanged.
    if (!x->running) {
        output(x);
        return;
    }
    // With no gravity the body moves in a straight line and is never captured.
    if (x->gravity != 0) {
        double r = length(x->pos);
        // at the very centre the pull has no direction: captured too
        if (r < x->radius || r == 0) {
            // Once captured, running stays 0 and this step sends no position.
            x->running = 0;
            outlet_bang(x->captured);
            return;
        }
        double f = x->gravity / (r * r);
        // -pos / r is the unit vector towards the origin. With pos (10,0,0) and gravity 1000, f =
        // 10 and vel x drops by 10.
        for (int k = 0; k < 3; k++)
            x->vel[k] += -x->pos[k] / r * f;
    }
    // The position moves with the velocity just updated, so the pull acts on this very step.
    for (int k = 0; k < 3; k++)
        x->pos[k] += x->vel[k];
    output(x);
}

// A new gravity keeps the orbit's shape; from or to a pull of the other
// sign, or from none, there is no such speed and the velocity stays.
void set_gravity(t_qgravity* x, double g)
{
    // The orbital speed goes as sqrt(gravity): going from 1000 to 4000 gives ratio 4 and doubles
    // the velocity. A new gravity of 0 gives ratio 0, which zeroes the velocity.
    double ratio = x->gravity != 0 ? g / x->gravity : -1;
    if (ratio >= 0) {
        double s = std::sqrt(ratio);
        for (int k = 0; k < 3; k++)
            x->vel[k] *= s;
    }
    x->gravity = g;
}
// The int passes through float before becoming the gravity.
void in_int(t_qgravity* x, t_atom_long n) { set_gravity(x, (float)n); }
void in_float(t_qgravity* x, double f) { set_gravity(x, f); }

void in_list(t_qgravity* x, t_symbol*, long argc, t_atom* argv)
{
    pace::read3(x->vel, argc, argv);
    // It also becomes the start velocity that reset returns to.
    copy3(x->startvel, x->vel);
}

void start(t_qgravity* x, t_symbol*, long argc, t_atom* argv)
{
    // Nothing is subtracted here, so these coordinates are taken as relative to the origin, unlike
    // the position message.
    if (argc >= 3)
        pace::read3(x->pos, argc, argv);
    if (argc >= 6)
        pace::read3(x->axis, argc - 3, argv + 3);
    // This overwrites any velocity set before, with the circular one times shape.
    orbit(x);
    copy3(x->startpos, x->pos);
    copy3(x->startvel, x->vel);
    output(x);
    x->running = 1;
}

void position(t_qgravity* x, t_symbol*, long argc, t_atom* argv)
{
    pace::read3(x->pos, argc, argv);
    // It arrives in absolute terms and is stored relative to the present origin.
    for (int k = 0; k < 3; k++)
        x->pos[k] -= x->origin[k];
    copy3(x->startpos, x->pos);
    output(x);
}

void origin(t_qgravity* x, t_symbol*, long argc, t_atom* argv)
{
    // pos stays as it was, so the absolute position jumps by the change in origin.
    pace::read3(x->origin, argc, argv);
    output(x);
}

// Only orbit reads the axis, so it takes effect at the next start.
void axis(t_qgravity* x, t_symbol*, long argc, t_atom* argv) { pace::read3(x->axis, argc, argv); }

void push(t_qgravity* x, t_symbol*, long argc, t_atom* argv)
{
    // Up to three members; those that are not numbers leave their component unchanged.
    for (long k = 0; k < argc && k < 3; k++)
        if (lw::isnum(argv[k]))
            x->vel[k] += atom_getfloat(&argv[k]);
}

void kick(t_qgravity* x, double f)
{
    // 2 doubles the speed, and -1 reverses the direction of travel.
    for (int k = 0; k < 3; k++)
        x->vel[k] *= f;
}

// Below 0 there is no square root: ignored.
void shape(t_qgravity* x, double s)
{
    // A shape of 4 stores 2, so the next start moves at twice the circular speed.
    if (s >= 0)
        x->shape = std::sqrt(s);
}

// step checks this only while gravity is not 0.
void radius(t_qgravity* x, double r) { x->radius = r; }

void reset(t_qgravity* x)
{
    // running is left alone, so a captured body stays still until go or start.
    copy3(x->pos, x->startpos);
    copy3(x->vel, x->startvel);
    output(x);
}

void stop(t_qgravity* x) { x->running = 0; }
void go(t_qgravity* x) { x->running = 1; }

bool create(t_qgravity* x, lw::Args& a)
{
    // The default axis is y, so a start in the x-z plane orbits within that plane.
    x->axis[1] = 1;
    x->gravity = 1000;
    x->shape = 1.0;
    x->radius = 0.1;
    x->running = 1;
    // An int argument passes through float, as in in_int.
    if (a.argc >= 1 && a.argv[0].a_type == A_LONG)
        x->gravity = (float)a.argv[0].a_w.w_long;
    else if (a.argc >= 1 && a.argv[0].a_type == A_FLOAT)
        x->gravity = a.argv[0].a_w.w_float;
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qgravity> c("qgravity", "A body orbiting an origin under an inverse-square pull, one step per bang.");
    c.inlet("List=Velocity, float = Gravity",
            "bang steps; a list sets the velocity, a number the gravity; messages set the rest.");
    c.outlet(&t_qgravity::position, "Position list ", lw::OutletKind::Any, "The position, three floats.");
    c.outlet(&t_qgravity::captured, "Bang at destination", lw::OutletKind::Any,
             "A bang when the body comes within the capture radius.");
    c.arg("gravity", "the strength of the pull; default 1000");
    c.inputs(in_int, in_float, in_list, "A number is the gravity (the velocity rescaled to keep the orbit's "
                                        "shape); a list of three the velocity.");
    c.message("bang", step, "One step: the pull, then the move; the position goes out.");
    c.message("start", start, "x y z [ax ay az]: the position (and axis); sets the orbital velocity and runs.");
    c.message("position", position, "x y z: the position in absolute terms; becomes the start position.");
    c.message("origin", origin, "x y z: the origin, which the body moves with.");
    c.message("axis", axis, "x y z: the axis of the next start's orbit.");
    c.message("push", push, "dx dy dz: added to the velocity.");
    c.message("kick", kick, "Multiplies the velocity.");
    c.message("shape", shape, "The next start's speed is the circular one times its square root.");
    c.message("radius", radius, "The capture radius.");
    c.message("reset", reset, "Back to the start position and velocity.");
    c.message("stop", stop, "Stops stepping.");
    c.message("go", go, "Steps again.");
    c.create(create);
    return c.finish();
}
