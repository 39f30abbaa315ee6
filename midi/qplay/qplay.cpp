// qplay: a pitch becomes a note-on now and a note-off after a duration, on a
// channel; with sustain on, a pitch played again keeps sounding and only its
// end moves.
#include "noteoffs.h"
#include "object.h"

namespace {

constexpr t_atom_long kQueue = 512;

struct t_qplay {
    lw::Box box;
    t_clock* offclock;
    // Each slot is one sounding note, keyed by pitch and channel, with its note-off time.
    noteoffs::Queue<kQueue, noteoffs::Marked> queue;
    // Nonzero: a pitch played again on its channel moves its end instead of striking again.
    t_atom_long sustain;
    t_atom_long duration;
    t_atom_long velocity;
    t_atom_long channel;
    void* pitchout;
    void* velout;
    void* chanout;
};

void note(t_qplay* x, t_atom_long channel, t_atom_long velocity, t_atom_long pitch)
{
    // Channel and velocity go out before the pitch, which is sent last.
    outlet_int(x->chanout, channel);
    outlet_int(x->velout, velocity);
    outlet_int(x->pitchout, pitch);
}

auto off(t_qplay* x)
{
    return [x](const noteoffs::Marked& s) { note(x, s.channel, 0, s.pitch); };
}

void play(t_qplay* x, t_atom_long p, t_atom_long v, t_atom_long d, t_atom_long c)
{
    // Lockout is held across the release and the insert so the queue changes in one step; the
    // saved setting is restored at the end.
    t_atom_long locked = lockout_set(1);
    // Matching on pitch and channel makes the same pitch on another channel a separate note. The
    // last argument is false only under sustain, when the matched note keeps sounding.
    bool again = noteoffs::release_first(
        x->queue, [p, c](const noteoffs::Marked& s) { return s.pitch == p && s.channel == c; }, off(x),
        !x->sustain);
    // A note-on goes out unless sustain is on and the note was already pending. For example, with
    // sustain on and duration 1000, pitch 60 played at 0 ms and again at 500 ms sounds once and
    // ends at 1500 ms.
    if (!again || !x->sustain)
        note(x, c, v, p);
    // Each play adds a slot, even when it only moved an end; the slot keeps the channel, so the
    // note-off goes out on it.
    noteoffs::Marked slot{p, c, noteoffs::offtime(gettime(), d), false};
    noteoffs::insert_slot(x->queue, x->offclock, slot, off(x));
    lockout_set(locked);
}

void tick(t_qplay* x) { noteoffs::tick(x->queue, x->offclock, off(x)); }
void flush(t_qplay* x) { noteoffs::flush(x->queue, x->offclock, off(x)); }

void in_int(t_qplay* x, t_atom_long n)
{
    // Only the int inlet checks the pitch range; list pitches pass unchecked.
    if (n >= 0 && n <= 127)
        play(x, n, x->velocity, x->duration, x->channel);
}

void in_velocity(t_qplay* x, t_atom_long n)
{
    if (n >= 0)
        x->velocity = n;
}
void in_duration(t_qplay* x, t_atom_long n)
{
    if (n >= 0)
        x->duration = n;
}
void in_channel(t_qplay* x, t_atom_long n)
{
    if (n >= 0)
        x->channel = n;
}

// pitch [velocity [duration [channel]]]; a member that is not a number takes
// the stored value, a pitch that is not a number skips the note.
void in_list(t_qplay* x, t_symbol*, long argc, t_atom* argv)
{
    if (argc < 1)
        return;
    if (!lw::isnum(argv[0])) {
        object_post(nullptr, "Inappropriate Argument to Qplay.");
        return;
    }
    // Stored values fill in for missing or non-number members, and members past the fourth are
    // ignored. For example, 60 x 250 plays 60 for 250 ms with the stored velocity and channel.
    t_atom_long v[3] = {x->velocity, x->duration, x->channel};
    for (long i = 1; i < argc && i < 4; i++)
        if (lw::isnum(argv[i]))
            v[i - 1] = atom_getlong(&argv[i]);
    play(x, atom_getlong(&argv[0]), v[0], v[1], v[2]);
}

void sustain(t_qplay* x, t_atom_long n)
{
    // Any non-negative value is stored; only 0 turns sustain off.
    if (n >= 0)
        x->sustain = n;
}

bool create(t_qplay* x, lw::Args& a)
{
    // These defaults may be replaced by note_args from the creation arguments; its third slot here
    // is the channel.
    x->velocity = 64;
    x->duration = 1000;
    x->channel = 1;
    noteoffs::note_args(a.argc, a.argv, x->velocity, x->duration, x->channel);
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qplay> c("qplay", "Plays a pitch now and sends its note-off after a duration, on a channel.");
    c.inlet("Pitch", "A pitch 0 to 127 plays with the stored velocity, duration and channel.");
    c.typed_inlet("Velocity", "Velocity, 0 or more.");
    c.typed_inlet("Duration", "Duration in ms, 0 or more.");
    c.typed_inlet("Channel", "Channel, 0 or more.");
    c.outlet(&t_qplay::pitchout, "Pitch", lw::OutletKind::Int);
    c.outlet(&t_qplay::velout, "Velocity", lw::OutletKind::Int);
    c.outlet(&t_qplay::chanout, "Velocity", lw::OutletKind::Int, "The channel, sent first.");
    c.outlets_past_last();
    c.arg("duration", "one argument: the duration in ms (above 0; default 1000)");
    c.arg("velocity duration [channel]", "two or three: velocity 1 to 127 (64), duration above 0, channel above 0 (1)");
    c.clock(&t_qplay::offclock, tick);
    c.message("int", in_int, "Plays the pitch (0 to 127).");
    c.message("in1", in_velocity, "The velocity (inlet 1).", lw::at_inlet(1));
    c.message("in2", in_duration, "The duration in ms (inlet 2).", lw::at_inlet(2));
    c.message("in3", in_channel, "The channel (inlet 3).", lw::at_inlet(3));
    c.message("list", in_list,
              "pitch [velocity [duration [channel]]], missing members from the stored values, with no range checks.");
    c.message("sustain", sustain, "Nonzero: a pitch played again on its channel keeps sounding and only its end moves.");
    c.message("bang", flush, "Every pending note ends now.");
    c.message("flush", flush, "Every pending note ends now.");
    c.message("clear", flush, "Every pending note ends now.");
    c.create(create);
    return c.finish();
}
