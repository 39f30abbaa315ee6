// A test-only external: arms a clock by the delay it receives and reports the
// tick, repeating it "repeat" times; "later" sends through a deferred routine;
// "divide" sends a quotient as a double that no 32-bit atom can hold; "spin N
// [MS]" re-arms silently N times MS (default 0) apart, then reports the tick.
#include "lw.h"

struct t_lwtick {
    t_object ob;
    t_clock* clock;
    double interval;
    t_atom_long repeats;
    t_atom_long spins;
    double spinwait;
    void* outlet;
};

static t_class* lwtick_class;

static void lwtick_tick(t_lwtick* x)
{
    if (x->spins > 0) {
        x->spins--;
        clock_fdelay(x->clock, x->spinwait);
        return;
    }
    double now;
    clock_getftime(&now);
    outlet_float(x->outlet, now);
    if (x->repeats > 0) {
        x->repeats--;
        clock_fdelay(x->clock, x->interval);
    }
}

static void lwtick_float(t_lwtick* x, double ms)
{
    x->spins = 0;
    x->interval = ms;
    clock_fdelay(x->clock, ms);
}

static void lwtick_int(t_lwtick* x, t_atom_long ms)
{
    x->spins = 0;
    clock_delay(x->clock, ms);
}

static void lwtick_repeat(t_lwtick* x, t_atom_long n, double ms)
{
    x->spins = 0;
    x->repeats = n;
    x->interval = ms;
    clock_fdelay(x->clock, ms);
}

static void lwtick_stop(t_lwtick* x) { clock_unset(x->clock); }

static void lwtick_spin(t_lwtick* x, t_atom_long n, double ms)
{
    x->spins = n;
    x->spinwait = ms;
    clock_fdelay(x->clock, ms);
}

static void lwtick_deferred(t_lwtick* x, t_symbol* s, long argc, t_atom* argv) { outlet_anything(x->outlet, s, argc, argv); }

static void lwtick_later(t_lwtick* x, t_symbol*, long argc, t_atom* argv)
{
    defer_low(x, (method)lwtick_deferred, gensym("later"), argc, argv);
    outlet_bang(x->outlet);
}

static void lwtick_post(t_lwtick* x) { object_post(&x->ob, "owned line"); }

static void lwtick_divide(t_lwtick* x, double a, double b) { outlet_float(x->outlet, a / b); }

static void* lwtick_new(t_symbol*, long, t_atom*)
{
    t_lwtick* x = (t_lwtick*)object_alloc(lwtick_class);
    x->outlet = outlet_new(x, nullptr);
    x->clock = clock_new(x, (method)lwtick_tick);
    return x;
}

static void lwtick_free(t_lwtick* x) { freeobject((t_object*)x->clock); }

LW_EXT_MAIN
{
    t_class* c = lw::class_begin("lwtick", (method)lwtick_new, (method)lwtick_free, sizeof(t_lwtick));
    class_addmethod(c, (method)lwtick_float, "float", A_FLOAT, 0);
    class_addmethod(c, (method)lwtick_int, "int", A_LONG, 0);
    class_addmethod(c, (method)lwtick_repeat, "repeat", A_LONG, A_FLOAT, 0);
    class_addmethod(c, (method)lwtick_stop, "stop", 0);
    class_addmethod(c, (method)lwtick_spin, "spin", A_LONG, A_DEFFLOAT, 0);
    class_addmethod(c, (method)lwtick_later, "later", A_GIMME, 0);
    class_addmethod(c, (method)lwtick_post, "post", 0);
    class_addmethod(c, (method)lwtick_divide, "divide", A_FLOAT, A_FLOAT, 0);
    lw::class_finish(c, &lwtick_class);
    return 0;
}
