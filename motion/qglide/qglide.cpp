// qglide: moves towards a target at a fixed speed; how far it has come is read
// from the scheduler's clock at each update, driven by bangs, an internal
// clock, or both. A list is a chain of targets visited in turn.
#include "lw.h"
#include "proxies.h"

namespace {

struct t_qglide {
    t_object ob;
    void* proxy[2];
    t_clock* clock;
    t_atom_long maxlistsize;
    lw::Buffer targets;
    t_atom_long listpos;
    int16_t listmode;
    t_atom_long inletnum;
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

t_class* qglide_class = nullptr;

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
    switch (lw::inlet(x)) {
    case 0:
        x->listmode = 0;
        x->target = v;
        begin_moving(x);
        break;
    case 1:
        x->rate = v > 0 ? 1.0 / v : 1.0;
        break;
    default:
        x->interval = v >= 0 ? v : 0;
        break;
    }
}

void in_int(t_qglide* x, t_atom_long n) { in_number(x, n); }
void in_float(t_qglide* x, double f) { in_number(x, f); }

void in_list(t_qglide* x, t_symbol*, long argc, t_atom* argv)
{
    t_atom_long n = lw::fit(argc, x->maxlistsize);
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

t_max_err set_size(t_qglide* x, void*, long argc, t_atom* argv)
{
    return lw::set_buffers(argc, argv, x->maxlistsize, lw::afloat(0), x->targets);
}

void assist(t_qglide*, void*, long kind, long index, char* s)
{
    lw::assist_texts(kind, index, s, {"New target", "speed in ms/unit", "interval in ms"},
                     {"current value ", "Bang at destination"}, lw::Past::Last);
}

void* make(t_symbol*, long argc, t_atom* argv)
{
    t_qglide* x = (t_qglide*)object_alloc(qglide_class);
    if (!x)
        return nullptr;
    lw::proxies_new(x, x->proxy, 2, &x->inletnum);
    x->arrivedout = outlet_new(x, nullptr);
    x->outlet = outlet_new(x, nullptr);
    lw::Args a = lw::scan_args(argc, argv);
    lw::buffers_new(x->maxlistsize, a.size, lw::afloat(0), x->targets);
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
    x->clock = clock_new(x, (method)tick);
    return x;
}

void destroy(t_qglide* x)
{
    freeobject((t_object*)x->clock);
    lw::proxies_free(x->proxy, 2);
    lw::buffer_free(x->targets);
}

} // namespace

LW_EXT_MAIN
{
    t_class* c = lw::class_begin("qglide", (method)make, (method)destroy, sizeof(t_qglide));
    lw::add_inputs(c, in_int, in_float, in_list);
    class_addmethod(c, (method)tick, "bang", 0);
    class_addmethod(c, (method)stop, "stop", 0);
    class_addmethod(c, (method)resume, "resume", 0);
    class_addmethod(c, (method)set, "set", A_GIMME, 0);
    lw::add_assist(c, (method)assist);
    lw::add_sizeattr(c, calcoffset(t_qglide, maxlistsize), (method)set_size);
    lw::class_finish(c, &qglide_class);
    return 0;
}
