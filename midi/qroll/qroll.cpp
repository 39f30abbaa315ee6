// qroll: single notes, rolls on one pitch and tremolos over a list of pitches,
// with per-pitch tables and links; every note ends through the note-off queue.
#include "lw.h"
#include "noteoffs.h"
#include "proxies.h"

namespace {

constexpr t_atom_long kPitches = 128;
constexpr t_atom_long kTremSize = 32;
constexpr t_atom_long kQueueSize = 128;

enum Action : t_atom_long { None = 0, IntNote = 1, ListNote = 2, Roll = 3, Tremolo = 4 };

struct t_qroll {
    t_object ob;
    t_clock* offclock;
    void* proxy[3];
    t_atom_long listnote[3]; // pitch, velocity, duration
    t_atom_long trem[kTremSize];
    noteoffs::Queue<kQueueSize> queue;
    t_atom_long link[kPitches];
    t_atom_long dur[kPitches];
    t_atom_long vel[kPitches];
    t_atom_long rate[kPitches];
    t_atom_long lastpitch;
    t_atom_long direction;
    t_atom_long tremmode;
    t_atom_long tremcount;
    t_atom_long trempos;
    t_atom_long listcount;
    t_atom_long rolltotal, rollpitch, rollvel, rolldur, rollrate;
    t_atom_long rollactive, tremactive;
    t_atom_long defvel;
    t_atom_long defrate;
    t_atom_long defdur;
    t_atom_long inletnum;
    t_atom_long lastaction;
    t_atom_long lastint;
    void* velout;
    void* pitchout;
    t_clock* rollstep;
    t_clock* tremstep;
    t_clock* rollend;
    t_clock* tremend;
};

t_class* qroll_class = nullptr;

bool ispitch(t_atom_long p) { return p >= 0 && p < kPitches; }

using noteoffs::off;

void delay(t_clock* c, t_atom_long ms) { clock_delay(c, ms > 0 ? ms : 0); }

// d == 0 looks the duration up unless it was already worked out by the caller
// (a roll's duration may come to 0 or less, which ends the note at once).
void play(t_qroll* x, t_atom_long p, t_atom_long v, t_atom_long d, bool resolved = false)
{
    if (!ispitch(p))
        return;
    if (v == 0)
        v = x->vel[p] ? x->vel[p] : x->defvel;
    if (x->link[p])
        noteoffs::release(x->queue, x->link[p], off(x));
    noteoffs::release(x->queue, p, off(x));
    outlet_int(x->velout, v);
    outlet_int(x->pitchout, p);
    x->lastpitch = p;
    if (d == 0 && !resolved)
        d = x->dur[p] ? x->dur[p] : x->defdur;
    noteoffs::insert(x->queue, x->offclock, p, noteoffs::offtime(gettime(), d), off(x));
}

void offtick(t_qroll* x) { noteoffs::off_tick(x); }
void flush(t_qroll* x) { noteoffs::off_all(x); }

// --- single notes ----------------------------------------------------------

void in_int(t_qroll* x, t_atom_long n)
{
    t_atom_long in = lw::inlet(x);
    if (in != 0) {
        noteoffs::set_default(in, n, x->defvel, x->defdur, x->defrate);
        return;
    }
    if (!ispitch(n))
        return;
    x->lastint = n;
    x->lastaction = IntNote;
    play(x, n, 0, 0);
}

void in_float(t_qroll* x, double f) { in_int(x, lw::trunc_long(f)); }

void in_list(t_qroll* x, t_symbol*, long argc, t_atom* argv)
{
    t_atom_long m[3] = {0, 0, 0};
    for (long i = 0; i < argc && i < 3; i++)
        m[i] = atom_getlong(&argv[i]);
    if (m[0] < 1 || !ispitch(m[0]))
        return;
    x->listnote[0] = m[0];
    x->listnote[1] = m[1] >= 0 && m[1] <= 127 ? m[1] : 0;
    x->listnote[2] = m[2] > 0 ? m[2] : 0;
    x->listcount = 3;
    x->lastaction = ListNote;
    play(x, x->listnote[0], x->listnote[1], x->listnote[2]);
}

// --- tremolo ---------------------------------------------------------------

void tremstep(t_qroll* x)
{
    t_atom_long n = x->tremcount;
    if (n == 0)
        return;
    if (x->defrate > 0) {
        t_atom_long pos = x->trempos;
        if (pos < 0 || pos >= n)
            return;
        play(x, x->trem[pos], 0, 0);
        // the played note's output may have stopped or replaced the tremolo
        n = x->tremcount;
        if (x->direction == noteoffs::Up)
            pos = pos + 1 >= n ? 1 : pos + 1;
        else
            pos = pos - 1 < 1 ? n - 1 : pos - 1;
        x->trempos = pos;
        if (x->tremactive)
            delay(x->tremstep, x->defrate);
        return;
    }
    while (x->trempos > 0 && x->trempos < x->tremcount) {
        t_atom_long pos = x->trempos;
        x->trempos = x->direction == noteoffs::Up ? pos + 1 : pos - 1;
        play(x, x->trem[pos], 0, x->trem[0]);
    }
}

void tremend(t_qroll* x) { x->tremactive = 0; }

void tremstart(t_qroll* x)
{
    x->trempos = noteoffs::start_pass(x->tremmode, x->direction, 1, x->tremcount - 1);
    x->tremactive = 1;
    delay(x->tremend, x->trem[0]);
    tremstep(x);
}

// A list without a pitch after the total time is ignored.
void trem(t_qroll* x, t_symbol*, long argc, t_atom* argv)
{
    if (argc == 1)
        return;
    if (argc > 1) {
        long n = argc < kTremSize ? argc : kTremSize;
        for (long i = 0; i < n; i++) {
            if (lw::isnum(argv[i]))
                x->trem[i] = atom_getlong(&argv[i]);
            else {
                object_post((t_object*)x, "Inappropriate List Member in Qroll");
                x->trem[i] = 0;
            }
        }
        x->tremcount = n;
        x->lastaction = Tremolo;
    }
    if (lw::inlet(x) == 0)
        tremstart(x);
}

void setmode(t_qroll* x, t_atom_long mode, long argc, t_atom* argv)
{
    x->tremmode = mode;
    if (argc > 0)
        trem(x, nullptr, argc, argv);
}

void up(t_qroll* x, t_symbol*, long argc, t_atom* argv) { setmode(x, noteoffs::Up, argc, argv); }
void down(t_qroll* x, t_symbol*, long argc, t_atom* argv) { setmode(x, noteoffs::Down, argc, argv); }
void updown(t_qroll* x, t_symbol*, long argc, t_atom* argv) { setmode(x, noteoffs::UpDown, argc, argv); }

// --- roll ------------------------------------------------------------------

void rollstep(t_qroll* x)
{
    t_atom_long p = x->rollpitch;
    t_atom_long v = x->rollvel ? x->rollvel : x->vel[p] ? x->vel[p] : x->defvel;
    t_atom_long d = x->rolldur ? x->rolldur : x->dur[p] ? x->dur[p] : x->defdur;
    t_atom_long r = x->rollrate ? x->rollrate : x->rate[p] ? x->rate[p] : x->defrate;
    if (d == r)
        d = d - 1;
    play(x, p, v, d, true);
    if (r > 0 && x->rollactive)
        delay(x->rollstep, r);
}

void rollend(t_qroll* x) { x->rollactive = 0; }

void rollstart(t_qroll* x)
{
    x->rollactive = 1;
    delay(x->rollend, x->rolltotal);
    rollstep(x);
}

void roll(t_qroll* x, t_symbol*, long argc, t_atom* argv)
{
    t_atom_long a[5] = {0, 0, 0, 0, 0};
    for (long i = 0; i < argc && i < 5; i++)
        a[i] = atom_getlong(&argv[i]);
    if (a[0] > 0)
        x->rolltotal = a[0];
    if (!ispitch(a[1]))
        return;
    x->rollpitch = a[1];
    if (a[2] >= 0 && a[2] <= 127)
        x->rollvel = a[2];
    if (a[3] >= 0)
        x->rolldur = a[3];
    if (a[4] >= 0)
        x->rollrate = a[4];
    x->lastaction = Roll;
    rollstart(x);
}

// --- tables and links --------------------------------------------------------

void link(t_qroll* x, t_atom_long a, t_atom_long b)
{
    if (a >= 1 && a <= 127 && b >= 1 && b <= 127)
        x->link[a] = b;
}

void linkoff(t_qroll* x, t_atom_long a)
{
    if (a >= 1 && a <= 127)
        x->link[a] = 0;
}

void settable(t_atom_long* table, t_atom_long p, t_atom_long v)
{
    if (ispitch(p))
        table[p] = v;
}

void vel(t_qroll* x, t_atom_long p, t_atom_long v) { settable(x->vel, p, v); }
void dur(t_qroll* x, t_atom_long p, t_atom_long d) { settable(x->dur, p, d); }
void rate(t_qroll* x, t_atom_long p, t_atom_long r) { settable(x->rate, p, r); }

void clear(t_qroll* x)
{
    for (t_atom_long p = 0; p < kPitches; p++)
        x->link[p] = x->dur[p] = x->vel[p] = x->rate[p] = 0;
}

// --- stopping ---------------------------------------------------------------

void stop(t_qroll* x)
{
    x->rollactive = 0;
    x->tremactive = 0;
    clock_unset(x->rollstep);
    clock_unset(x->tremstep);
}

void mute(t_qroll* x, t_symbol*, long argc, t_atom* argv)
{
    if (argc == 0) {
        stop(x);
        flush(x);
        return;
    }
    for (long i = 0; i < argc; i++) {
        if (!lw::isnum(argv[i]))
            continue;
        t_atom_long p = atom_getlong(&argv[i]);
        if (p == x->rollpitch) {
            x->rollactive = 0;
            clock_unset(x->rollstep);
        }
        for (t_atom_long k = 0; k < x->tremcount; k++) {
            if (x->trem[k] == p) {
                x->tremactive = 0;
                clock_unset(x->tremstep);
                break;
            }
        }
        noteoffs::release(x->queue, p, off(x));
    }
}

void bang(t_qroll* x)
{
    switch (x->lastaction) {
    case IntNote:
        play(x, x->lastint, 0, 0);
        break;
    case ListNote:
        play(x, x->listnote[0], x->listnote[1], x->listnote[2]);
        break;
    case Roll:
        rollstart(x);
        break;
    case Tremolo:
        if (lw::inlet(x) == 0)
            tremstart(x);
        break;
    default:
        break;
    }
}

void assist(t_qroll*, void*, long kind, long index, char* s)
{
    lw::assist_texts(kind, index, s, {"Pitch", "Velocity", "Duration", "tremolo rate"}, {"Pitch", "Velocity"},
                     lw::Past::Last);
}

void* make(t_symbol*, long argc, t_atom* argv)
{
    t_qroll* x = (t_qroll*)object_alloc(qroll_class);
    if (!x)
        return nullptr;
    lw::proxies_new(x, x->proxy, 3, &x->inletnum);
    x->velout = intout(x);
    x->pitchout = intout(x);
    x->defvel = 64;
    x->defdur = 1000;
    x->defrate = 2;
    t_atom_long a[3] = {0, 0, 0};
    for (long i = 0; i < argc && i < 3; i++)
        a[i] = atom_getlong(&argv[i]);
    if (argc == 1) {
        if (a[0] > 0)
            x->defdur = a[0];
    } else if (argc >= 2) {
        if (a[0] >= 1 && a[0] <= 127)
            x->defvel = a[0];
        if (a[1] > 0)
            x->defdur = a[1];
        if (argc >= 3 && a[2] > 0)
            x->defrate = a[2];
    }
    x->offclock = clock_new(x, (method)offtick);
    x->rollstep = clock_new(x, (method)rollstep);
    x->tremstep = clock_new(x, (method)tremstep);
    x->rollend = clock_new(x, (method)rollend);
    x->tremend = clock_new(x, (method)tremend);
    return x;
}

void destroy(t_qroll* x)
{
    freeobject((t_object*)x->offclock);
    freeobject((t_object*)x->rollstep);
    freeobject((t_object*)x->rollend);
    freeobject((t_object*)x->tremstep);
    freeobject((t_object*)x->tremend);
    lw::proxies_free(x->proxy, 3);
}

} // namespace

LW_EXT_MAIN
{
    t_class* c = lw::class_begin("qroll", (method)make, (method)destroy, sizeof(t_qroll));
    lw::add_inputs(c, in_int, in_float, in_list);
    class_addmethod(c, (method)trem, "trem", A_GIMME, 0);
    class_addmethod(c, (method)up, "up", A_GIMME, 0);
    class_addmethod(c, (method)down, "down", A_GIMME, 0);
    class_addmethod(c, (method)updown, "updown", A_GIMME, 0);
    class_addmethod(c, (method)roll, "roll", A_GIMME, 0);
    class_addmethod(c, (method)link, "link", A_DEFLONG, A_DEFLONG, 0);
    class_addmethod(c, (method)linkoff, "linkoff", A_DEFLONG, 0);
    class_addmethod(c, (method)vel, "vel", A_DEFLONG, A_DEFLONG, 0);
    class_addmethod(c, (method)dur, "dur", A_DEFLONG, A_DEFLONG, 0);
    class_addmethod(c, (method)rate, "rate", A_DEFLONG, A_DEFLONG, 0);
    class_addmethod(c, (method)clear, "clear", 0);
    class_addmethod(c, (method)stop, "stop", 0);
    class_addmethod(c, (method)flush, "flush", 0);
    class_addmethod(c, (method)mute, "mute", A_GIMME, 0);
    class_addmethod(c, (method)bang, "bang", 0);
    lw::add_assist(c, (method)assist);
    lw::class_finish(c, &qroll_class);
    return 0;
}
