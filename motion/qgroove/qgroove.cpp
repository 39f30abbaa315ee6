// qgroove: a clocked step sequencer with one bang outlet per stage; each
// stage can be disabled and swung by up to half a period.
#include "../pace.h"
#include "object.h"

namespace {

constexpr t_atom_long kMaxStages = 32;

struct t_qgroove {
    lw::Box box;
    t_clock* clock;
    t_atom_long nstages;
    t_atom_long next; // 0-based
    double period;
    double swingoffset;
    t_atom_long enabled[kMaxStages];
    double swing[kMaxStages];
    // the unswung grid of the stages, counted from where it began, so that
    // long runs gather no rounding
    pace::Beat grid;
    void* outlets[kMaxStages]; // left to right: stage 1 first
};

// A period of 0 or less cannot run: it would sound every stage at once.
void arm(t_qgroove* x)
{
    if (x->period <= 0)
        return;
    double wait = x->grid.due(x->grid.count) + x->swingoffset - pace::now();
    clock_fdelay(x->clock, wait > 0 ? wait : 0);
}

// From the stage just sounded to the next: its swing, one period on.
void advance(t_qgroove* x)
{
    x->next = (x->next + 1) % x->nstages;
    x->swingoffset = x->swing[x->next] * x->period;
    if (x->period != x->grid.span || x->grid.parts != 1)
        x->grid.begin(x->grid.due(x->grid.count), x->period, 0);
    x->grid.count++;
    arm(x);
}

void tick(t_qgroove* x)
{
    if (x->enabled[x->next])
        outlet_bang(x->outlets[x->next]);
    advance(x);
}

void start_at(t_qgroove* x, t_atom_long n)
{
    clock_unset(x->clock);
    if (n < 1)
        return;
    x->swingoffset = 0;
    t_atom_long stage = n < x->nstages ? n : x->nstages;
    outlet_bang(x->outlets[stage - 1]);
    x->next = n < x->nstages ? n : 0;
    x->swingoffset = x->swing[x->next] * x->period;
    x->grid.begin(pace::now(), x->period, 1);
    arm(x);
}

void in_int(t_qgroove* x, t_atom_long n)
{
    if (lw::inlet(x))
        x->period = n;
    else
        start_at(x, n);
}

void in_float(t_qgroove* x, double f)
{
    if (lw::inlet(x))
        x->period = f;
    else
        start_at(x, lw::trunc_long(f));
}

// The next stage sounds now, enabled or not, and the clock runs on from it
// as after any stage: the next one a period later, corrected by the change
// of swing (the stage sounding now counts as swung by the offset it had).
void start(t_qgroove* x)
{
    clock_unset(x->clock);
    outlet_bang(x->outlets[x->next]);
    x->grid.begin(pace::now() - x->swingoffset, x->period, 0);
    advance(x);
}

void stop(t_qgroove* x) { clock_unset(x->clock); }

void set(t_qgroove* x, t_atom_long n) { x->next = n < 0 ? 0 : n >= x->nstages ? x->nstages - 1 : n; }

bool stage_ok(t_qgroove* x, t_atom_long s) { return s >= 1 && s <= x->nstages; }

void enable(t_qgroove* x, t_symbol*, long argc, t_atom* argv)
{
    if (argc != 2 || !lw::isnum(argv[0]) || !lw::isnum(argv[1]))
        return;
    t_atom_long s = atom_getlong(&argv[0]);
    if (stage_ok(x, s))
        x->enabled[s - 1] = atom_getlong(&argv[1]);
}

void swing(t_qgroove* x, t_symbol*, long argc, t_atom* argv)
{
    if (argc < 2)
        return;
    t_atom_long s = atom_getlong(&argv[0]);
    if (!stage_ok(x, s))
        return;
    double v = lw::isnum(argv[1]) ? atom_getfloat(&argv[1]) : 0;
    x->swing[s - 1] = v < -0.5 ? -0.5 : v > 0.5 ? 0.5 : v;
}

void pattern(t_qgroove* x, t_symbol*, long argc, t_atom* argv)
{
    for (long i = 0; i < argc && i < x->nstages; i++)
        x->enabled[i] = lw::isnum(argv[i]) ? atom_getlong(&argv[i]) : 0;
}

bool create(t_qgroove* x, lw::Args& a)
{
    t_atom_long n = a.argc > 0 && lw::isnum(a.argv[0]) ? atom_getlong(&a.argv[0]) : 2;
    x->nstages = n < 2 ? 2 : n > kMaxStages ? kMaxStages : n;
    x->period = a.argc > 1 ? (lw::isnum(a.argv[1]) ? atom_getfloat(&a.argv[1]) : 0) : 500;
    for (t_atom_long j = 0; j < kMaxStages; j++)
        x->enabled[j] = 1;
    for (t_atom_long j = x->nstages - 1; j >= 0; j--)
        x->outlets[j] = bangout(x);
    return true;
}

void assist(t_qgroove* x, void*, long kind, long index, char* s)
{
    if (kind == ASSIST_INLET) {
        lw::assist_copy(s, index == 0 ? "step to begin on, 0 =stop" : "Period");
        return;
    }
    char text[] = "Stage   ";
    long n = index + 1;
    text[7] = (char)('0' + n % 10);
    if (n >= 10)
        text[6] = (char)('0' + n / 10 % 10);
    lw::assist_copy(s, index >= 0 && index < x->nstages ? text : "default");
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qgroove> c("qgroove", "A clocked step sequencer: a bang outlet per stage, stages disabled or swung.");
    c.inlet("step to begin on, 0 =stop", "A stage number starts there; below 1 stops.");
    c.inlet("Period", "The period between stages in ms.");
    c.outlet_text("Stage  1", "One bang outlet per stage, stage 1 leftmost.");
    c.outlets_vary("one per stage (the first argument, 2 to 32, default 2)");
    c.arg("stages", "the number of stages (2 to 32, default 2)");
    c.arg("period", "the period in ms (default 500)");
    c.clock(&t_qgroove::clock, tick);
    c.message("int", in_int, "Left: starts at that stage (below 1 stops). Right: the period in ms.", lw::at_every_inlet);
    c.message("float", in_float, "As int; the period keeps its fraction.", lw::at_every_inlet);
    c.message("start", start, "Bangs the next stage now, even if disabled, and runs on.");
    c.message("stop", stop, "Stops.");
    c.message("set", set, "The next stage index, 0 to stages - 1.");
    c.message("enable", enable, "enable STAGE FLAG: 0 disables the stage (1 .. stages).");
    c.message("swing", swing, "swing STAGE AMOUNT: the stage sounds that share of a period late (-0.5 .. 0.5).");
    c.message("pattern", pattern, "One enable flag per stage, from stage 1.");
    c.create(create);
    c.assist(assist);
    return c.finish();
}
