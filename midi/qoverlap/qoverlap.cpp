// qoverlap: a legato line: each new note ends the previous one only after an
// overlap time, and every note ends by itself after its duration.
#include "noteoffs.h"
#include "object.h"

namespace {

// The queue is a fixed capacity of slots for overlap tails, not a count of pitches.
constexpr t_atom_long kQueue = 128;

// At most one note is held at a time. Replaced notes that still sound until their overlap runs out
// are tails. durclock ends the held note after its duration, and offclock runs the tail queue.
struct t_qoverlap {
    lw::Box box;
    t_clock* offclock;
    t_clock* durclock;
    noteoffs::Queue<kQueue, noteoffs::Marked> queue; // the overlap tails
    // The pitch of the held note; it means something only while holding is true.
    t_atom_long held;
    bool holding; // apart from the pitch, so that pitch 0 is a note too
    t_atom_long velocity;
    t_atom_long overlap;
    t_atom_long duration;
    void* pitchout;
    void* velout;
};

void note(t_qoverlap* x, t_atom_long velocity, t_atom_long pitch)
{
    outlet_int(x->velout, velocity);
    outlet_int(x->pitchout, pitch);
}

auto off(t_qoverlap* x)
{
    return [x](const noteoffs::Marked& s) { note(x, 0, s.pitch); };
}

auto pending(t_atom_long p)
{
    return [p](const noteoffs::Marked& s) { return s.pitch == p; };
}

// Ends the held note now.
void end(t_qoverlap* x)
{
    // The duration clock is cancelled in every case, so the held note never gets a second note-off
    // from it.
    clock_unset(x->durclock);
    if (!x->holding)
        return;
    x->holding = false;
    note(x, 0, x->held);
}

void play(t_qoverlap* x, t_atom_long p, t_atom_long v)
{
    // Velocity 0 acts only on the held note. A pitch that sounds only as a tail, or not at all, is
    // left alone, and its tail ends on time.
    if (v == 0) {
        if (x->holding && x->held == p) {
            noteoffs::release_first(x->queue, pending(p), off(x), false);
            end(x);
        }
        return;
    }
    if (x->holding) {
        // With an overlap, the held note becomes a tail that ends overlap ms from now instead of
        // ending now. For example, with overlap 40, a note struck at 0 ms and replaced at 100 ms
        // sends its note-off at 140 ms. Without an overlap it ends at once.
        if (x->overlap > 0) {
            // in time order, whatever the overlap was when the others went in
            clock_unset(x->durclock);
            // holding is cleared by hand rather than through end(), which would send the note-off
            // now.
            x->holding = false;
            noteoffs::Marked tail{x->held, 0, noteoffs::offtime(gettime(), x->overlap), false};
            noteoffs::insert_slot(x->queue, x->offclock, tail, off(x), true);
        } else
            end(x);
    }
    // A tail of the same pitch ends before the new note-on. This keeps the old tail from cutting
    // the new note, and each note-on of a pitch follows the previous one's note-off.
    noteoffs::release_first(x->queue, pending(p), off(x));
    note(x, v, p);
    x->held = p;
    x->holding = true;
    // The clock restarts for each note, so only the newest held note ends by itself after duration
    // ms.
    clock_delay(x->durclock, x->duration);
}

void tick(t_qoverlap* x) { noteoffs::tick(x->queue, x->offclock, off(x)); }
void endtick(t_qoverlap* x) { end(x); }

// Tails end first, then the held note.
void flush(t_qoverlap* x)
{
    noteoffs::flush(x->queue, x->offclock, off(x));
    end(x);
}

// With a stored velocity of 0, a pitch works as a note-off of the held note.
void in_int(t_qoverlap* x, t_atom_long n) { play(x, n, x->velocity); }

// A setting at inlets 1 to 3; negative values are ignored.
template <t_atom_long t_qoverlap::*F>
void set_setting(t_qoverlap* x, long, const t_atom& a)
{
    // One routine serves inlets 1 to 3 through the member pointer; it accepts 0, unlike the list
    // members below.
    if (atom_getlong(&a) >= 0)
        x->*F = atom_getlong(&a);
}

// pitch [velocity [duration [overlap]]]
void in_list(t_qoverlap* x, t_symbol*, long argc, t_atom* argv)
{
    if (argc < 1)
        return;
    t_atom_long m[4] = {0, 0, 0, 0};
    // Members past the fourth are ignored; a missing one stays 0.
    long n = argc < 4 ? argc : 4;
    for (long i = 0; i < n; i++)
        m[i] = atom_getlong(&argv[i]);
    if (n == 1) {
        play(x, m[0], x->velocity);
        return;
    }
    if (n == 2) {
        play(x, m[0], m[1]);
        return;
    }
    // With three or four members, duration and overlap change only for values above 0, and the new
    // values stay stored for later notes.
    if (m[2] > 0)
        x->duration = m[2];
    if (n == 4 && m[3] > 0)
        x->overlap = m[3];
    // A nonzero velocity plays as usual, with the new settings already in place.
    if (m[1] != 0) {
        play(x, m[0], m[1]);
        return;
    }
    // a note-off for the pitch now, and the note forgotten
    note(x, 0, m[0]);
    // The note-off has already gone out, so the held note is dropped without end(), which would
    // send a second one; otherwise any pending tail of the pitch is dropped.
    if (x->holding && x->held == m[0]) {
        clock_unset(x->durclock);
        x->holding = false;
    } else
        noteoffs::release_first(x->queue, pending(m[0]), off(x), false);
}

bool create(t_qoverlap* x, lw::Args& a)
{
    // These defaults may be replaced by note_args from the creation arguments; its third slot here
    // is the overlap.
    x->velocity = 64;
    x->duration = 1000;
    x->overlap = 0;
    noteoffs::note_args(a.argc, a.argv, x->velocity, x->duration, x->overlap);
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qoverlap> c("qoverlap", "Makes a line legato: each note ends the previous one after an overlap time.");
    c.inlet("Pitch", "A pitch plays with the stored velocity (velocity 0: ends the held note if it is this pitch).");
    c.call_inlet("Velocity", set_setting<&t_qoverlap::velocity>, nullptr, "Velocity, 0 or more (0 makes pitches note-offs).");
    c.call_inlet("Duration", set_setting<&t_qoverlap::duration>, nullptr, "Duration in ms, 0 or more.");
    c.call_inlet("Overlap", set_setting<&t_qoverlap::overlap>, nullptr, "Overlap in ms, 0 or more.");
    c.outlet(&t_qoverlap::pitchout, "Pitch", lw::OutletKind::Int);
    c.outlet(&t_qoverlap::velout, "Velocity", lw::OutletKind::Int);
    c.arg("duration", "one argument: the duration in ms (above 0; default 1000)");
    c.arg("velocity duration [overlap]", "two or three: velocity 1 to 127 (64), duration and overlap above 0 (0)");
    c.clock(&t_qoverlap::offclock, tick);
    c.clock(&t_qoverlap::durclock, endtick);
    c.message("int", in_int, "Plays the pitch with the stored velocity.");
    c.message("list", in_list,
              "pitch [velocity [duration [overlap]]]: with three or four members, velocity 0 sends the pitch's "
              "note-off at once and forgets it.");
    c.message("off", end, "Ends the held note now.");
    c.message("flush", flush, "Every pending and held note ends now.");
    c.message("clear", flush, "Every pending and held note ends now.");
    c.create(create);
    return c.finish();
}
