// qramp: ramps to a target in a transition time, one value every granularity
// ms; a list of target/time pairs plays as a chain of segments.
#include "object.h"

#include <cmath>
#include <cstdint>

namespace {

struct t_qramp {
    lw::Box box;
    t_clock* clock;
    int16_t floatmode;
    lw::Buffer segments; // target, time, target, time ... as floats
    t_atom_long pairpos;
    t_atom_long morepairs;
    double target;
    double lasttarget;
    double storedtime;
    double current;
    double start;
    t_atom_long stepsleft;
    double segtime;
    double granularity;
    // The running segment, kept so that neither its times nor its values
    // gather rounding over long runs: step k is due at t0 + k * tnum / tden
    // (the interval is tnum / tden), and j steps after `base` the value is
    // base + inum * j / iden (the increment is inum / iden).
    double t0, tnum, tden;
    t_atom_long stepsdone;
    double base, inum, iden;
    t_atom_long basestep;
    void* endout;
    void* outlet;
};

double now()
{
    double t;
    clock_getftime(&t);
    return t;
}

void out_value(t_qramp* x, double v)
{
    if (x->floatmode)
        outlet_float(x->outlet, v);
    else
        outlet_int(x->outlet, lw::trunc_long(v));
}

void arm_next(t_qramp* x)
{
    double due = x->t0 + (double)(x->stepsdone + 1) * x->tnum / x->tden;
    double wait = due - now();
    clock_fdelay(x->clock, wait > 0 ? wait : 0);
}

// A segment of `steps` steps; with none it still ends after one interval.
void begin(t_qramp* x, t_atom_long steps, double tnum, double tden, double inum, double iden)
{
    x->stepsleft = steps > 0 ? steps : 0;
    x->t0 = now();
    x->tnum = tnum;
    x->tden = tden;
    x->stepsdone = 0;
    x->base = x->current;
    x->inum = steps > 0 ? inum : 0;
    x->iden = steps > 0 ? iden : 1;
    x->basestep = 0;
    arm_next(x);
}

// Time 0 or nothing to travel: the end comes at once, and with it the end of
// any list being played.
void arrive_now(t_qramp* x, double v)
{
    x->current = v;
    x->morepairs = 0;
    outlet_bang(x->endout);
    out_value(x, v);
}

void to_int(t_qramp* x, t_atom_long n);

void to_float(t_qramp* x, double v)
{
    if (!x->floatmode) {
        to_int(x, lw::trunc_long(v));
        return;
    }
    clock_unset(x->clock);
    if (x->segtime == 0 || x->current == v) {
        arrive_now(x, v);
        return;
    }
    x->target = v;
    x->start = x->current;
    double d = v - x->current;
    t_atom_long steps = lw::trunc_long((double)(float)x->segtime / x->granularity);
    begin(x, steps, x->granularity, 1, d, steps);
}

void to_int(t_qramp* x, t_atom_long n)
{
    if (x->floatmode) {
        to_float(x, n);
        return;
    }
    clock_unset(x->clock);
    x->target = n;
    if (n == x->current) {
        // waits one whole segment time, then ends with the bang and n
        begin(x, 1, x->segtime, 1, 0, 1);
        return;
    }
    if (x->segtime == 0) {
        arrive_now(x, n);
        return;
    }
    x->start = x->current;
    double d = n - x->current;
    double ad = std::fabs(d);
    if (x->segtime > x->granularity * ad) {
        // time enough for single steps: no value repeats
        begin(x, lw::trunc_long(ad), x->segtime, ad, d > 0 ? 1 : -1, 1);
        return;
    }
    t_atom_long steps = lw::trunc_long(x->segtime / x->granularity);
    begin(x, steps, x->granularity, 1, d, steps);
}

double member(t_qramp* x, t_atom_long i) { return atom_getfloat(&x->segments.atoms[i]); }

void play_list(t_qramp* x)
{
    x->pairpos = 1;
    x->morepairs = x->segments.count >= 4 ? 1 : 0;
    x->segtime = member(x, 1);
    to_float(x, member(x, 0));
}

void step(t_qramp* x)
{
    x->stepsleft--;
    x->stepsdone++;
    if (x->stepsleft > 0) {
        x->current = x->base + x->inum * (double)(x->stepsdone - x->basestep) / x->iden;
        out_value(x, x->current);
        arm_next(x);
        return;
    }
    // a list cut short by the size attribute has no further pair to read
    bool more = x->morepairs && x->pairpos + 2 < x->segments.count;
    x->morepairs = more;
    double target = x->target;
    x->current = target;
    if (!more)
        outlet_bang(x->endout);
    out_value(x, target);
    // whatever that output triggered may have ended or replaced the list
    if (!more || !x->morepairs || x->pairpos + 2 >= x->segments.count)
        return;
    x->pairpos += 2;
    if (x->pairpos + 2 >= x->segments.count)
        x->morepairs = 0;
    x->segtime = member(x, x->pairpos);
    to_float(x, member(x, x->pairpos - 1));
}

// A new single target ends any list: none of its pairs is played later.
void forget_list(t_qramp* x)
{
    x->segments.count = 0;
    x->morepairs = 0;
}

void in_int(t_qramp* x, t_atom_long n)
{
    switch (lw::inlet(x)) {
    case 0:
        forget_list(x);
        x->lasttarget = n;
        x->segtime = x->storedtime;
        to_int(x, n);
        break;
    case 1:
        x->storedtime = n;
        x->segtime = n;
        break;
    default:
        if (n >= 1)
            x->granularity = n;
        break;
    }
}

void in_float(t_qramp* x, double f)
{
    forget_list(x);
    x->lasttarget = f;
    x->segtime = x->storedtime;
    to_float(x, f);
}

void in_list(t_qramp* x, t_symbol*, long argc, t_atom* argv)
{
    t_atom_long n = lw::fit(argc, x->box.maxlistsize);
    if (n == 0)
        return;
    if (n == 1) {
        // one number and no time: a plain target in the stored time
        forget_list(x);
        if (argv[0].a_type == A_LONG || argv[0].a_type == A_FLOAT) {
            x->lasttarget = atom_getfloat(argv);
            x->segtime = x->storedtime;
            if (argv[0].a_type == A_LONG)
                to_int(x, argv[0].a_w.w_long);
            else
                to_float(x, argv[0].a_w.w_float);
        }
        return;
    }
    double seen[2] = {x->lasttarget, x->storedtime};
    t_atom* seg = x->segments.atoms;
    for (t_atom_long i = 0; i < n; i++) {
        const t_atom& a = argv[i];
        if (a.a_type == A_LONG || a.a_type == A_FLOAT) {
            seen[i % 2] = atom_getfloat(&a);
            atom_setfloat(&seg[i], seen[i % 2]);
        } else if (a.a_type == A_SYM)
            atom_setfloat(&seg[i], seen[i % 2]);
    }
    x->segments.count = n;
    play_list(x);
}

void bang(t_qramp* x)
{
    clock_unset(x->clock);
    if (x->segments.count >= 2) {
        play_list(x);
        return;
    }
    x->morepairs = 0;
    x->current = x->start;
    out_value(x, x->start);
    if (x->floatmode)
        to_float(x, x->lasttarget);
    else
        to_int(x, lw::trunc_long(x->lasttarget));
}

// Moves the value without output; a running segment goes on from it.
void set(t_qramp* x, t_symbol*, long argc, t_atom* argv)
{
    if (argc >= 1 && (argv[0].a_type == A_LONG || argv[0].a_type == A_FLOAT)) {
        x->floatmode = argv[0].a_type == A_FLOAT;
        x->current = x->start = atom_getfloat(argv);
        x->base = x->current;
        x->basestep = x->stepsdone;
    }
    if (argc >= 2 && argv[1].a_type == A_LONG)
        x->segtime = argv[1].a_w.w_long;
    if (argc >= 3 && argv[2].a_type == A_LONG && argv[2].a_w.w_long >= 1)
        x->granularity = argv[2].a_w.w_long;
}

void stop(t_qramp* x)
{
    clock_unset(x->clock);
    x->morepairs = 0;
}

// The running segment goes on, and now ends with the bang.
void clear(t_qramp* x) { forget_list(x); }

bool create(t_qramp* x, lw::Args& a)
{
    x->lasttarget = 1.0;
    x->storedtime = 1000;
    x->granularity = 20;
    if (a.argc >= 1 && (a.argv[0].a_type == A_LONG || a.argv[0].a_type == A_FLOAT)) {
        x->floatmode = a.argv[0].a_type == A_FLOAT;
        x->current = atom_getfloat(&a.argv[0]);
    }
    if (a.argc >= 2 && a.argv[1].a_type == A_LONG)
        x->storedtime = a.argv[1].a_w.w_long;
    if (a.argc >= 3 && a.argv[2].a_type == A_LONG && a.argv[2].a_w.w_long >= 1)
        x->granularity = a.argv[2].a_w.w_long;
    x->start = x->current;
    x->base = x->current;
    x->segtime = x->storedtime;
    x->tden = x->iden = 1;
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qramp> c("qramp", "Ramps to a target in a transition time, one value every granularity ms; a list "
                                   "of target/time pairs plays as a chain of segments.");
    // an int at inlet 1 or 2 sets a time, but a float or a list there ramps as
    // at the left inlet, so the inlets are the object's own
    c.inlet("target", "A target reached in the transition time, or a list of target/time pairs.");
    c.inlet("Transition time", "An int: the transition time in ms; a float or list ramps as at the left inlet.");
    c.inlet("Granularity", "An int: ms between values (1 or more); a float or list ramps as at the left inlet.");
    c.outlet(&t_qramp::outlet, "Line");
    c.outlet(&t_qramp::endout, "bang at end");
    c.outlets_past_last();
    c.arg("start time granularity", "the starting value (a float starts float mode), the transition time (1000 ms) "
                                    "and the granularity (20 ms)");
    c.listsize();
    c.buffer(&t_qramp::segments, lw::afloat(0));
    c.clock(&t_qramp::clock, step);
    c.create(create);
    c.inputs(in_int, in_float, in_list, "Ramps to the number, or plays the list of target/time pairs.");
    c.message("bang", bang, "Starts the last ramp again from its start value, or the list again.", lw::at_every_inlet);
    c.message("set", set, "Sets the value (and its mode), the time and the granularity, without output.",
              lw::at_every_inlet);
    c.message("stop", stop, "Stops the ramp where it is.", lw::at_every_inlet);
    c.message("clear", clear, "Forgets the list of pairs; a running segment ends with the bang.", lw::at_every_inlet);
    return c.finish();
}
