// qpluck: strums a stored chord one member after the other (or all at once),
// and plays single notes that either ring (harp) or cut the previous one
// (pick); every note ends through the note-off queue.
#include "../player.h"

namespace {

constexpr t_atom_long kQueueSize = 128;

struct t_qpluck {
    lw::Box box;
    midi::Player<kQueueSize> player;
    lw::Buffer chord; // its count is the chord count
    // The direction of the last pass; up-down mode reads it to turn the next pass around.
    t_atom_long direction;
    t_atom_long strummode;
    // Nonzero: single notes ring on; 0: each single note ends the last pitch struck.
    t_atom_long harp;
    // The chord index to play next; a strum stops once it leaves 0 to count-1.
    t_atom_long strumpos;
    t_atom_long velocity;
    t_atom_long rate;
    t_atom_long duration;
    t_clock* strumclock;
};

void play(t_qpluck* x, t_atom_long p)
{
    midi::Player<kQueueSize>& pl = x->player;
    // A pending note-off of the same pitch goes out first, so a pitch struck again ends before it
    // sounds again.
    midi::release(pl, p);
    midi::note(pl, x->velocity, p);
    // When the queue is full, the head note ends early to make room for this note's slot.
    if (noteoffs::full(pl.queue))
        midi::release_head(pl);
    pl.lastpitch = p;
    midi::schedule(pl, p, x->duration);
}

void flush(t_qpluck* x) { midi::flush(x->player); }

// This reads the stored long; in_list stores only longs.
t_atom_long member(t_qpluck* x, t_atom_long i) { return x->chord.atoms[i].a_w.w_long; }

// --- strumming ----------------------------------------------------------------

void strumstep(t_qpluck* x)
{
    t_atom_long n = x->chord.count;
    if (n == 0)
        return;
    t_atom_long step = x->direction == midi::Up ? 1 : -1;
    // With a rate, one member plays per tick and the clock comes back rate ms later; for example,
    // three members upwards at rate 2 play at 0, 2 and 4 ms.
    if (x->rate > 0) {
        t_atom_long pos = x->strumpos;
        x->strumpos = pos + step;
        // The position is checked against the current count, since a shorter chord may have
        // arrived between ticks.
        if (pos >= 0 && pos < n)
            play(x, member(x, pos));
        if (x->strumpos >= 0 && x->strumpos < x->chord.count)
            clock_delay(x->strumclock, x->rate);
        return;
    }
    // Rate 0 plays every member in this one call, in pass order.
    while (x->strumpos >= 0 && x->strumpos < x->chord.count) {
        t_atom_long pos = x->strumpos;
        x->strumpos = pos + step;
        play(x, member(x, pos));
    }
}

void strum(t_qpluck* x)
{
    // An empty chord gives last = -1, and strumstep then returns at once.
    x->strumpos = midi::start_pass(x->strummode, x->direction, 0, x->chord.count - 1);
    strumstep(x);
}

// An empty list is ignored: it would clear the members but keep the count.
void in_list(t_qpluck* x, t_symbol*, long argc, t_atom* argv)
{
    t_atom_long size = x->box.maxlistsize;
    t_atom_long n = lw::fit(argc, size);
    if (n == 0)
        return;
    // A non-number member leaves the value its slot held before.
    t_atom* a = x->chord.atoms;
    for (t_atom_long i = 0; i < n; i++) {
        if (lw::isnum(argv[i]))
            atom_setlong(&a[i], atom_getlong(&argv[i]));
        else
            object_post((t_object*)x, "Inapropriate List Member in Qqpluck");
    }
    // Slots past the new chord are zeroed.
    for (t_atom_long i = n; i < size; i++)
        atom_setlong(&a[i], 0);
    if (n != 0)
        x->chord.count = n;
    // Only a list at the left inlet strums. From another inlet, through cold_list or a mode
    // message, the chord is only stored.
    if (lw::inlet(x) == 0)
        strum(x);
}

void setmode(t_qpluck* x, t_atom_long mode, long argc, t_atom* argv)
{
    x->strummode = mode;
    // Without a list, only the mode changes, and the next strum uses it.
    if (argc > 0)
        in_list(x, nullptr, argc, argv);
}

void up(t_qpluck* x, t_symbol*, long argc, t_atom* argv) { setmode(x, midi::Up, argc, argv); }
void down(t_qpluck* x, t_symbol*, long argc, t_atom* argv) { setmode(x, midi::Down, argc, argv); }
void updown(t_qpluck* x, t_symbol*, long argc, t_atom* argv) { setmode(x, midi::UpDown, argc, argv); }

void bang(t_qpluck* x) { strum(x); }

void cold_list(t_qpluck* x, long, long argc, t_atom* argv) { in_list(x, nullptr, argc, argv); }

// --- single notes ----------------------------------------------------------------

void in_int(t_qpluck* x, t_atom_long n)
{
    // In pick mode, the pending note-off of the last pitch struck, by a single note or a strum,
    // goes out first; after a flush, lastpitch is 0.
    if (!x->harp)
        midi::release(x->player, x->player.lastpitch);
    play(x, n);
}

// Inlets 1 to 3: velocity, duration and rate.
void in_default(t_qpluck* x, long inlet, double v)
{
    // The float is truncated, and set_default keeps only values in range.
    midi::set_default(inlet, lw::trunc_long(v), x->velocity, x->duration, x->rate);
}

void in_float(t_qpluck* x, double f) { in_int(x, lw::trunc_long(f)); }

void setharp(t_qpluck* x, t_atom_long harp, long argc, t_atom* argv)
{
    if (argc > 0) {
        t_atom_long n = atom_getlong(argv);
        t_atom_long in = lw::inlet(x);
        // A nonzero first atom plays at the left inlet, or sets that inlet's default elsewhere,
        // before the mode changes. For example, pick 60 in harp mode plays 60 ringing, then
        // switches to pick. A first atom of 0 does nothing.
        if (n != 0 && in != 0)
            in_default(x, in, (double)n);
        else if (n != 0)
            in_int(x, n);
    }
    x->harp = harp;
}

void harp(t_qpluck* x, t_symbol*, long argc, t_atom* argv) { setharp(x, 1, argc, argv); }
void pick(t_qpluck* x, t_symbol*, long argc, t_atom* argv) { setharp(x, 0, argc, argv); }

void mute(t_qpluck* x, t_symbol*, long argc, t_atom* argv)
{
    if (argc == 0) {
        flush(x);
        return;
    }
    // Each numeric pitch gets its note-off now if it is pending; non-numbers are skipped.
    for (long i = 0; i < argc; i++)
        if (lw::isnum(argv[i]))
            midi::release(x->player, atom_getlong(&argv[i]));
}

bool create(t_qpluck* x, lw::Args& a)
{
    x->velocity = 64;
    x->duration = 1000;
    x->rate = 2;
    // Missing arguments stay 0 and so keep the defaults; only values above 0 are taken.
    t_atom_long v[3] = {0, 0, 0};
    for (long i = 0; i < a.argc && i < 3; i++)
        v[i] = atom_getlong(&a.argv[i]);
    if (v[0] > 0)
        x->velocity = v[0];
    if (v[1] > 0)
        x->duration = v[1];
    if (v[2] > 0)
        x->rate = v[2];
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qpluck> c("qpluck", "Strums a stored chord and plays single notes that ring or cut the previous "
                                     "one, ending every note itself.");
    c.inlet("Pitch", "A pitch to play; a list stores the chord and strums it.");
    c.number_inlet("velocity", in_default, cold_list, "The velocity (0 to 127); a list stores the chord.");
    c.number_inlet("Duration", in_default, cold_list, "The duration in ms (above 0); a list stores the chord.");
    c.number_inlet("Rate", in_default, cold_list, "The ms between strummed notes (0: all at once); a list stores the chord.");
    midi::declare<&t_qpluck::player>(c, "Pitch", "velocity");
    c.outlets_past_last();
    c.arg("velocity duration rate", "the velocity (64), duration (1000 ms) and strum rate (2 ms), each if above 0");
    c.listsize();
    c.buffer(&t_qpluck::chord, lw::along(0));
    c.clock(&t_qpluck::strumclock, strumstep);
    c.create(create);
    c.inputs(in_int, in_float, in_list, "Plays a pitch (a float is truncated); a list stores the chord and strums it.");
    c.message("up", up, "Strums upwards; with a list, stores it as the chord and strums.", lw::at_every_inlet);
    c.message("down", down, "Strums downwards; with a list, as up.", lw::at_every_inlet);
    c.message("updown", updown, "Strums up and down in turn; with a list, as up.", lw::at_every_inlet);
    c.message("bang", bang, "Strums the chord again.", lw::at_every_inlet);
    c.message("harp", harp, "Single notes ring on; with a pitch, plays it first.", lw::at_every_inlet);
    c.message("pick", pick, "Each single note cuts the previous one; with a pitch, plays it first.",
              lw::at_every_inlet);
    c.message("flush", flush, "Sends every pending note-off now.", lw::at_every_inlet);
    c.message("clear", flush, "As flush.", lw::at_every_inlet);
    c.message("mute", mute, "Ends the listed pitches now; alone, as flush.", lw::at_every_inlet);
    return c.finish();
}
