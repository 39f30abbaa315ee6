// qwaveform: a low-frequency oscillator. A phase runs from 0 to 1 once a
// period on the scheduler's clock and is shaped into one of ten waveforms; it
// is sent on bang and every granularity ms while running, and the end of each
// period bangs.
#include "../pace.h"
#include "object.h"

#include <cmath>

namespace {

struct t_qwaveform {
    lw::Box box;
    t_clock* periodclock;
    t_clock* tickclock;
    t_atom_long wave;
    double period;
    double width;
    double amplitude;
    double elapsed; // ms of the period already run when stopped
    double last;
    double granularity; // 0: no automatic output
    t_atom_long running;
    pace::Beat periods; // beat k ends period k; the present period began one beat earlier
    pace::Beat ticks;
    void* value;
    void* end;
};

constexpr double kTwoPi = 6.283185307;
const char* const kNames[] = {"sine", "cosine", "ramp", "triangle", "pulse"};

double period_start(const t_qwaveform* x) { return x->periods.due(x->periods.count - 1); }

double shape(const t_qwaveform* x, double f)
{
    switch (x->wave) {
    case 0:
        return std::sin(kTwoPi * f);
    case 1:
        return std::cos(kTwoPi * f);
    case 2:
        return f;
    case 3:
        return f < 0.5 ? 2 * f : 2 * (1 - f);
    case 4:
        return f < x->width ? 1 : 0;
    case 5:
        return 0.5 * std::sin(kTwoPi * f) + 0.5;
    case 6:
        return 0.5 * std::cos(kTwoPi * f) + 0.5;
    case 7:
        return 2 * f - 1;
    case 8:
        return f < 0.5 ? 4 * f - 1 : 4 * (1 - f) - 1;
    case 9:
        return f < x->width ? 1 : -1;
    default:
        return 0;
    }
}

// Where `reset` puts the value.
double starting_value(const t_qwaveform* x)
{
    switch (x->wave) {
    case 1:
    case 6:
        return x->amplitude;
    case 5:
        return 0.5 * x->amplitude;
    case 7:
    case 8:
    case 9:
        return -x->amplitude;
    default:
        return 0;
    }
}

void output(t_qwaveform* x)
{
    if (x->running)
        x->last = x->amplitude * shape(x, (pace::now() - period_start(x)) / x->period);
    outlet_float(x->value, x->last);
}

// The present period began `into` ms ago.
void arm_period(t_qwaveform* x, double into)
{
    clock_unset(x->periodclock);
    x->periods.begin(pace::now() - into, x->period, 1);
    x->periods.arm(x->periodclock);
}

void arm_ticks(t_qwaveform* x, int64_t first)
{
    x->ticks.begin(pace::now(), x->granularity, first);
    x->ticks.arm(x->tickclock);
}

void period_end(t_qwaveform* x)
{
    outlet_bang(x->end);
    if (!x->running)
        return;
    x->periods.next(x->periodclock, x->period);
}

void tick(t_qwaveform* x)
{
    if (!x->running)
        return;
    output(x);
    if (x->running && x->granularity >= 1)
        x->ticks.next(x->tickclock, x->granularity);
}

void start(t_qwaveform* x)
{
    // a period that shrank while stopped: the phase wraps into the new one
    if (x->elapsed >= x->period || x->elapsed < 0)
        x->elapsed = std::fmod(x->elapsed, x->period);
    if (x->elapsed < 0)
        x->elapsed += x->period;
    x->running = 1;
    arm_period(x, x->elapsed);
    clock_unset(x->tickclock);
    if (x->granularity >= 1)
        arm_ticks(x, 1);
}

// Only a running oscillator has a period start to measure from.
void stop(t_qwaveform* x)
{
    if (!x->running)
        return;
    x->running = 0;
    x->elapsed = pace::now() - period_start(x);
    clock_unset(x->periodclock);
    clock_unset(x->tickclock);
}

// A period of 0 or less, or endless, is not a period: ignored. Below 1 ms
// (the shortest granularity too) it is 1 ms, so that a clock can keep up.
double period_of(double p) { return p > 0 && std::isfinite(p) ? std::fmax(p, 1.0) : 0; }

void set_period(t_qwaveform* x, double p)
{
    p = period_of(p);
    if (p == 0)
        return;
    if (x->running) {
        // the same phase in the new period
        double e = (pace::now() - period_start(x)) / x->period * p;
        x->period = p;
        arm_period(x, e);
        return;
    }
    x->period = p;
}

void in_number(t_qwaveform* x, double v)
{
    if (lw::inlet(x))
        set_period(x, v);
    else if (v != 0)
        start(x);
    else
        stop(x);
}
// an int period is taken at single precision
void in_int(t_qwaveform* x, t_atom_long n) { in_number(x, (float)n); }
void in_float(t_qwaveform* x, double f) { in_number(x, f); }

void bang(t_qwaveform* x) { output(x); }

// A waveform number 0 to 9 or one of the five names; anything else is ignored.
bool wave_of(const t_atom& a, t_atom_long* w)
{
    if (a.a_type == A_SYM) {
        for (t_atom_long i = 0; i < 5; i++)
            if (atom_getsym(&a) == gensym(kNames[i])) {
                *w = i;
                return true;
            }
        return false;
    }
    if (!lw::isnum(a))
        return false;
    *w = lw::trunc_long(atom_getfloat(&a));
    return true;
}

void wave(t_qwaveform* x, t_symbol*, long argc, t_atom* argv)
{
    t_atom_long w;
    if (argc >= 1 && wave_of(argv[0], &w) && w >= 0 && w <= 9)
        x->wave = w;
}

void amp(t_qwaveform* x, double a) { x->amplitude = a; }
void width(t_qwaveform* x, double w) { x->width = w; }

void granularity(t_qwaveform* x, double g)
{
    if (!(g >= 1)) {
        x->granularity = 0;
        clock_unset(x->tickclock);
        return;
    }
    bool was = x->granularity != 0;
    x->granularity = g;
    if (!was && x->running)
        arm_ticks(x, 0);
}

void reset(t_qwaveform* x)
{
    if (x->running) {
        clock_unset(x->periodclock);
        outlet_bang(x->end);
        arm_period(x, 0);
    } else
        x->elapsed = 0;
    x->last = starting_value(x);
}

bool create(t_qwaveform* x, lw::Args& a)
{
    x->period = 1000;
    x->amplitude = 1.0;
    x->width = 0.5;
    x->granularity = 10;
    if (a.argc >= 1 && lw::isnum(a.argv[0]) && period_of(atom_getfloat(&a.argv[0])) > 0)
        x->period = period_of(atom_getfloat(&a.argv[0]));
    if (a.argc >= 2 && lw::isnum(a.argv[1]))
        x->amplitude = atom_getfloat(&a.argv[1]);
    // a number here is taken as it is: one past 9 makes a constant 0
    if (a.argc >= 3)
        wave_of(a.argv[2], &x->wave);
    if (a.argc >= 4 && lw::isnum(a.argv[3])) {
        double g = atom_getfloat(&a.argv[3]);
        x->granularity = g >= 1 ? g : 0;
    }
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qwaveform> c("qwaveform", "A low-frequency oscillator: one of ten waveforms, once a period, sent on "
                                          "bang and every granularity ms while running.");
    c.inlet("1 to start, bang for value", "Nonzero starts, 0 stops (keeping the phase); bang sends the value.");
    c.inlet("Period", "The period in ms, int or float; while running the phase goes on unbroken.");
    c.outlet(&t_qwaveform::value, "Value at bang", lw::OutletKind::Any, "The value, a float.");
    c.outlet(&t_qwaveform::end, "bang at end", lw::OutletKind::Any, "A bang at the end of each period.");
    c.arg("period", "ms, int or float; default 1000");
    c.arg("amplitude", "the scale of the value; default 1.0");
    c.arg("waveform", "0 to 9 or sine, cosine, ramp, triangle, pulse; default sine");
    c.arg("granularity", "ms between automatic outputs; default 10, below 1 none");
    c.clock(&t_qwaveform::periodclock, period_end);
    c.clock(&t_qwaveform::tickclock, tick);
    c.message("int", in_int, "Nonzero starts, 0 stops; at the right inlet, the period.", lw::at_every_inlet);
    c.message("float", in_float, "Nonzero starts, 0 stops; at the right inlet, the period.", lw::at_every_inlet);
    c.message("bang", bang, "Sends the present value (the last one while stopped).");
    c.message("wave", wave, "The waveform: 0 to 9, or sine, cosine, ramp, triangle or pulse.");
    c.message("amp", amp, "The amplitude.", lw::optional);
    c.message("width", width, "The pulse width, a fraction of the period.", lw::optional);
    c.message("granularity", granularity, "ms between automatic outputs; below 1, none.", lw::optional);
    c.message("start", start, "Runs from where the last stop left the period.");
    c.message("stop", stop, "Stops, keeping the phase.");
    c.message("reset", reset, "Starts the period over (banging the end while running).");
    c.create(create);
    return c.finish();
}
