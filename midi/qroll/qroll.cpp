// qroll: single notes, rolls on one pitch and tremolos over a list of pitches,
// with per-pitch tables and links; every note ends through the note-off queue.
#include "../player.h"

namespace {

// Plays notes that each end through the player's note-off queue: single notes, list notes, a roll
// that restrikes one pitch at a rate, and a tremolo that steps through a stored pitch list. Every
// note goes through play, which applies the per-pitch velocity and duration tables, cuts off a
// linked pitch and the pitch's own sounding note, then strikes. Rolls and tremolos each use two
// clocks: a step clock that strikes and rearms itself, and an end clock, armed once for the total
// time, that only clears the active flag. lastaction records the last kind of input so bang can
// repeat it.
constexpr t_atom_long kPitches = 128;
constexpr t_atom_long kTremSize = 32;
constexpr t_atom_long kQueueSize = 128;

enum Action : t_atom_long { None = 0, IntNote = 1, ListNote = 2, Roll = 3, Tremolo = 4 };

struct t_qroll {
    lw::Box box;
    midi::Player<kQueueSize> player;
    t_atom_long listnote[3]; // pitch, velocity, duration
    // trem[0] is the tremolo's total time in ms and trem[1] to trem[tremcount-1] are its pitches,
    // so at most 31 pitches fit.
    t_atom_long trem[kTremSize];
    // Tables indexed by pitch 0 to 127, where 0 means the default is used; link[a] is the pitch
    // cut off whenever a is played.
    t_atom_long link[kPitches];
    t_atom_long dur[kPitches];
    t_atom_long vel[kPitches];
    t_atom_long rate[kPitches];
    t_atom_long direction;
    t_atom_long tremmode;
    t_atom_long tremcount;
    t_atom_long trempos;
    t_atom_long listcount;
    // The roll's own settings; a 0 in rollvel, rolldur or rollrate falls back to the pitch's table
    // entry, then to the default, at every step.
    t_atom_long rolltotal, rollpitch, rollvel, rolldur, rollrate;
    t_atom_long rollactive, tremactive;
    t_atom_long defvel;
    t_atom_long defrate;
    t_atom_long defdur;
    t_atom_long lastaction;
    t_atom_long lastint;
    t_clock* rollstep;
    t_clock* tremstep;
    t_clock* rollend;
    t_clock* tremend;
};

bool ispitch(t_atom_long p) { return p >= 0 && p < kPitches; }

// Clamping means a zero or negative time fires as soon as possible.
void delay(t_clock* c, t_atom_long ms) { clock_delay(c, ms > 0 ? ms : 0); }

// d == 0 looks the duration up unless it was already worked out by the caller
// (a roll's duration may come to 0 or less, which ends the note at once).
void play(t_qroll* x, t_atom_long p, t_atom_long v, t_atom_long d, bool resolved = false)
{
    if (!ispitch(p))
        return;
    if (v == 0)
        v = x->vel[p] ? x->vel[p] : x->defvel;
    // Releasing the linked pitch and then the pitch itself means a repeated pitch ends its
    // previous note before the new strike.
    if (x->link[p])
        midi::release(x->player, x->link[p]);
    midi::release(x->player, p);
    // With dur[60] at 0 and defdur 1000, a plain note on 60 gets d = 1000; a roll passes resolved,
    // so its d of 0 or less reaches strike unchanged.
    if (d == 0 && !resolved)
        d = x->dur[p] ? x->dur[p] : x->defdur;
    midi::strike(x->player, v, p, d);
}

void flush(t_qroll* x) { midi::flush(x->player); }

// --- single notes ----------------------------------------------------------

void in_int(t_qroll* x, t_atom_long n)
{
    // Out-of-range ints leave lastint untouched, so bang still repeats the last valid note.
    if (!ispitch(n))
        return;
    x->lastint = n;
    x->lastaction = IntNote;
    play(x, n, 0, 0);
}

void in_float(t_qroll* x, double f) { in_int(x, lw::trunc_long(f)); }

// Inlets 1 to 3: the defaults.
void in_default(t_qroll* x, long inlet, double v)
{
    midi::set_default(inlet, lw::trunc_long(v), x->defvel, x->defdur, x->defrate);
}

void in_list(t_qroll* x, t_symbol*, long argc, t_atom* argv)
{
    t_atom_long m[3] = {0, 0, 0};
    for (long i = 0; i < argc && i < 3; i++)
        m[i] = atom_getlong(&argv[i]);
    if (m[0] < 1 || !ispitch(m[0]))
        return;
    x->listnote[0] = m[0];
    // Pitch 0 and negatives were refused above, unlike a plain int. An out-of-range velocity or a
    // duration of 0 or less becomes 0, which play replaces from the tables: the list 60 200 -5
    // plays 60 with vel[60] or defvel and dur[60] or defdur.
    x->listnote[1] = m[1] >= 0 && m[1] <= 127 ? m[1] : 0;
    x->listnote[2] = m[2] > 0 ? m[2] : 0;
    x->listcount = 3;
    x->lastaction = ListNote;
    play(x, x->listnote[0], x->listnote[1], x->listnote[2]);
}

// A list plays at every inlet.
void cold_list(t_qroll* x, long, long argc, t_atom* argv) { in_list(x, nullptr, argc, argv); }

// --- tremolo ---------------------------------------------------------------

void tremstep(t_qroll* x)
{
    t_atom_long n = x->tremcount;
    if (n == 0)
        return;
    // A positive default rate plays one note per rate ms; otherwise the loop below plays the whole
    // pass at once.
    if (x->defrate > 0) {
        t_atom_long pos = x->trempos;
        if (pos < 0 || pos >= n)
            return;
        play(x, x->trem[pos], 0, 0);
        // the played note's output may have stopped or replaced the tremolo
        n = x->tremcount;
        // Positions wrap inside 1 to n-1, skipping trem[0]: with n = 4, Up plays 1, 2, 3, 1 and
        // any other direction 3, 2, 1, 3.
        if (x->direction == midi::Up)
            pos = pos + 1 >= n ? 1 : pos + 1;
        else
            pos = pos - 1 < 1 ? n - 1 : pos - 1;
        x->trempos = pos;
        if (x->tremactive)
            delay(x->tremstep, x->defrate);
        return;
    }
    // With no positive rate every remaining position plays now, each note lasting trem[0] ms (the
    // table or default when that is 0). trempos moves before play, and the bounds are re-read each
    // turn, so a note whose output re-enters the object continues from, or stops at, the stored
    // position.
    while (x->trempos > 0 && x->trempos < x->tremcount) {
        t_atom_long pos = x->trempos;
        x->trempos = x->direction == midi::Up ? pos + 1 : pos - 1;
        play(x, x->trem[pos], 0, x->trem[0]);
    }
}

// Only clears the flag: a step already armed still fires once, plays its note, then does not
// rearm.
void tremend(t_qroll* x) { x->tremactive = 0; }

void tremstart(t_qroll* x)
{
    x->trempos = midi::start_pass(x->tremmode, x->direction, 1, x->tremcount - 1);
    x->tremactive = 1;
    delay(x->tremend, x->trem[0]);
    tremstep(x);
}

// A list without a pitch after the total time is ignored.
void trem(t_qroll* x, t_symbol*, long argc, t_atom* argv)
{
    // A lone total time leaves no pitch and changes nothing; an empty message keeps the stored
    // list and can still restart it below.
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
    // Other inlets only store the list.
    if (lw::inlet(x) == 0)
        tremstart(x);
}

void setmode(t_qroll* x, t_atom_long mode, long argc, t_atom* argv)
{
    x->tremmode = mode;
    if (argc > 0)
        trem(x, nullptr, argc, argv);
}

void up(t_qroll* x, t_symbol*, long argc, t_atom* argv) { setmode(x, midi::Up, argc, argv); }
void down(t_qroll* x, t_symbol*, long argc, t_atom* argv) { setmode(x, midi::Down, argc, argv); }
void updown(t_qroll* x, t_symbol*, long argc, t_atom* argv) { setmode(x, midi::UpDown, argc, argv); }

// --- roll ------------------------------------------------------------------

void rollstep(t_qroll* x)
{
    t_atom_long p = x->rollpitch;
    t_atom_long v = x->rollvel ? x->rollvel : x->vel[p] ? x->vel[p] : x->defvel;
    t_atom_long d = x->rolldur ? x->rolldur : x->dur[p] ? x->dur[p] : x->defdur;
    t_atom_long r = x->rollrate ? x->rollrate : x->rate[p] ? x->rate[p] : x->defrate;
    // A duration equal to the rate is cut by 1 ms, so with rate 100 and duration 100 each note
    // lasts 99 ms and ends before the next step.
    if (d == r)
        d = d - 1;
    // resolved keeps a computed duration of 0 or less as it is, so that note ends at once instead
    // of taking the default.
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
    // A total of 0 or less keeps the previous one; a new total is stored even when the pitch below
    // is rejected.
    if (a[0] > 0)
        x->rolltotal = a[0];
    if (!ispitch(a[1]))
        return;
    x->rollpitch = a[1];
    // Out-of-range settings keep their old values, but missing trailing members arrive as 0 and
    // reset to lookup: roll 500 60 rolls 60 with table or default velocity, duration and rate.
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
    // Pitch 0 can neither be linked nor be a link, since 0 in link means none.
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
    // Only the step clocks are unset; the end clocks still fire later and just clear the flags
    // again, and struck notes end by their own note-offs.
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
        // A listed pitch stops the roll if it is the roll's pitch, and the tremolo if found in the
        // trem array, then ends that pitch's note now.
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
        midi::release(x->player, p);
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

bool create(t_qroll* x, lw::Args& a)
{
    x->defvel = 64;
    x->defdur = 1000;
    x->defrate = 2;
    t_atom_long v[3] = {0, 0, 0};
    for (long i = 0; i < a.argc && i < 3; i++)
        v[i] = atom_getlong(&a.argv[i]);
    // One argument is the duration, two or three are velocity, duration and rate: qroll 100 sets a
    // duration of 100, qroll 100 500 a velocity of 100.
    if (a.argc == 1) {
        if (v[0] > 0)
            x->defdur = v[0];
    } else if (a.argc >= 2) {
        if (v[0] >= 1 && v[0] <= 127)
            x->defvel = v[0];
        if (v[1] > 0)
            x->defdur = v[1];
        if (a.argc >= 3 && v[2] > 0)
            x->defrate = v[2];
    }
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qroll> c("qroll", "Plays single notes, rolls on one pitch and tremolos over a list of pitches, "
                                   "ending every note itself.");
    c.inlet("Pitch", "A pitch to play, a list pitch velocity duration, or the messages below.");
    c.number_inlet("Velocity", in_default, cold_list, "The default velocity (0 to 127); a list plays a note.");
    c.number_inlet("Duration", in_default, cold_list, "The default duration in ms (above 0); a list plays a note.");
    c.number_inlet("tremolo rate", in_default, cold_list,
                 "The default rate in ms (0 or more) of tremolos and rolls; a list plays a note.");
    midi::declare<&t_qroll::player>(c, "Pitch", "Velocity");
    c.outlets_past_last();
    c.arg("duration", "one argument: the default duration in ms (1000)");
    c.arg("velocity duration rate", "two or three: the default velocity (64), duration and rate (2 ms)");
    c.clock(&t_qroll::rollstep, rollstep);
    c.clock(&t_qroll::tremstep, tremstep);
    c.clock(&t_qroll::rollend, rollend);
    c.clock(&t_qroll::tremend, tremend);
    c.create(create);
    c.inputs(in_int, in_float, in_list, "Plays a pitch (a float is truncated), or a list pitch velocity duration.");
    c.message("trem", trem, "Stores a tremolo list (total time, then pitches); at the left inlet, starts it.",
              lw::at_every_inlet);
    c.message("up", up, "Tremolo upwards; with a list, as trem.", lw::at_every_inlet);
    c.message("down", down, "Tremolo downwards; with a list, as trem.", lw::at_every_inlet);
    c.message("updown", updown, "Tremolo up and down in turn; with a list, as trem.", lw::at_every_inlet);
    c.message("roll", roll, "Rolls one pitch: total time, pitch, velocity, duration, rate.", lw::at_every_inlet);
    c.message("link", link, "Playing the first pitch cuts the second off.", lw::optional_at_every_inlet);
    c.message("linkoff", linkoff, "Removes the pitch's link.", lw::optional_at_every_inlet);
    c.message("vel", vel, "Sets a pitch's own velocity (0: the default).", lw::optional_at_every_inlet);
    c.message("dur", dur, "Sets a pitch's own duration (0: the default).", lw::optional_at_every_inlet);
    c.message("rate", rate, "Sets a pitch's own roll rate (0: the default).", lw::optional_at_every_inlet);
    c.message("clear", clear, "Empties the link, duration, velocity and rate tables.", lw::at_every_inlet);
    c.message("stop", stop, "Stops the roll and the tremolo; sounding notes end in their time.", lw::at_every_inlet);
    c.message("flush", flush, "Sends every pending note-off now.", lw::at_every_inlet);
    c.message("mute", mute, "Stops and ends the listed pitches now; alone, stops everything and flushes.",
              lw::at_every_inlet);
    c.message("bang", bang, "Repeats the last note, list note, roll or tremolo (a tremolo only at the left inlet).",
              lw::at_every_inlet);
    return c.finish();
}
