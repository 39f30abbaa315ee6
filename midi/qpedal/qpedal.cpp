// qpedal: sustain and sostenuto pedals per pitch: the note-offs of pedalled
// pitches are held back until the pedal lets them go.
#include "object.h"

namespace {

constexpr t_atom_long kPitches = 128;
// Off means no note; Sounding means the note-on was sent and no note-off yet; Held means a
// note-off came in while pedalled and has not been sent.
enum State : t_atom_long { Off, Sounding, Held };

struct t_qpedal {
    lw::Box box;
    // Each entry is 1 while its pitch is pedalled; it is read only at the pitch's note-off, to
    // decide whether the note is held.
    t_atom_long pedal[kPitches];
    t_atom_long state[kPitches];
    t_atom_long velocity;
    void* pitchout;
    void* velout;
};

bool inrange(t_atom_long p) { return p >= 0 && p < kPitches; }

void note(t_qpedal* x, t_atom_long v, t_atom_long p)
{
    outlet_int(x->velout, v);
    outlet_int(x->pitchout, p);
}

// The note-off of a pitch now, its state off.
void silence(t_qpedal* x, t_atom_long p)
{
    // The state goes Off before the output, so no later note-off or release sends a second one for
    // this note.
    x->state[p] = Off;
    note(x, 0, p);
}

void note_on(t_qpedal* x, t_atom_long p, t_atom_long v)
{
    if (!inrange(p))
        return;
    // This covers Held as well as Sounding, so a pedalled pitch struck again gets its held
    // note-off before the new note-on.
    if (x->state[p] != Off)
        silence(x, p); // struck again: the old note ends first
    x->state[p] = Sounding;
    note(x, v, p);
}

void note_off(t_qpedal* x, t_atom_long p)
{
    // A note-off for a pitch that is not sounding, such as one muted before, sends nothing.
    if (!inrange(p) || x->state[p] == Off)
        return;
    // The pedal is read at this moment. Pedalling after the note-off does not hold the note back,
    // and letting go later leaves it Held until release or mute.
    if (x->pedal[p])
        x->state[p] = Held;
    else
        silence(x, p);
}

// Negative velocities are ignored, as every setting out of its range is.
void set_velocity(t_qpedal* x, long, const t_atom& a)
{
    if (atom_getlong(&a) >= 0)
        x->velocity = atom_getlong(&a);
}

void in_int(t_qpedal* x, t_atom_long p)
{
    if (x->velocity != 0)
        note_on(x, p, x->velocity);
    else
        note_off(x, p);
}

void in_list(t_qpedal* x, t_symbol*, long argc, t_atom* argv)
{
    if (argc < 1)
        return;
    // A first member that is no number plays pitch 0; note_on and note_off drop pitches out of
    // range.
    t_atom_long p = lw::isnum(argv[0]) ? atom_getlong(&argv[0]) : 0;
    // A single member uses the stored velocity, as an int does.
    if (argc == 1) {
        in_int(x, p);
        return;
    }
    if (lw::isnum(argv[1]) && atom_getlong(&argv[1]) != 0)
        note_on(x, p, atom_getlong(&argv[1]));
    else
        note_off(x, p);
}

// Each pitch a message names (0 to 127); an atom that is no number names the
// pitch before it again.
template <class Each>
void listed(long argc, const t_atom* argv, Each each)
{
    // p starts at 0, so a non-number first atom names pitch 0; for example, sust x 5 y pedals 0,
    // then 5, then 5 again. An out-of-range number is skipped, and so are the non-numbers after
    // it.
    t_atom_long p = 0;
    for (long i = 0; i < argc; i++) {
        if (lw::isnum(argv[i]))
            p = atom_getlong(&argv[i]);
        if (inrange(p))
            each(p);
    }
}

template <class Each>
void pitches(long argc, const t_atom* argv, Each each)
{
    // With no arguments, the call covers every pitch from 0 to 127.
    if (argc == 0)
        for (t_atom_long p = 0; p < kPitches; p++)
            each(p);
    else
        listed(argc, argv, each);
}

void sust(t_qpedal* x, t_symbol*, long argc, t_atom* argv)
{
    pitches(argc, argv, [x](t_atom_long p) { x->pedal[p] = 1; });
}

void sustoff(t_qpedal* x, t_symbol*, long argc, t_atom* argv)
{
    pitches(argc, argv, [x](t_atom_long p) { x->pedal[p] = 0; });
}

void sost(t_qpedal* x, t_symbol*, long argc, t_atom* argv)
{
    // Unlike sust, sost with no arguments pedals no listed pitch, only the sounding ones.
    listed(argc, argv, [x](t_atom_long p) { x->pedal[p] = 1; });
    // Held pitches keep their state; only Sounding ones get the pedal, so their later note-offs
    // are held back.
    for (t_atom_long p = 0; p < kPitches; p++)
        if (x->state[p] == Sounding)
            x->pedal[p] = 1;
}

void release(t_qpedal* x, t_symbol*, long argc, t_atom* argv)
{
    pitches(argc, argv, [x](t_atom_long p) {
        // Only Held pitches are silenced. A Sounding one keeps sounding, but its pedal is lifted,
        // so its note-off will go out at once.
        if (x->state[p] == Held)
            silence(x, p);
        x->pedal[p] = 0;
    });
}

void bang(t_qpedal* x) { release(x, nullptr, 0, nullptr); }

void mute(t_qpedal* x, t_symbol*, long argc, t_atom* argv)
{
    auto each = [x](t_atom_long p) {
        if (x->state[p] != Off)
            silence(x, p);
    };
    // With no arguments, every pitch that is not Off ends.
    if (argc == 0) {
        pitches(0, argv, each);
        return;
    }
    // Unlike listed, this loop gives a non-number atom no pitch.
    for (long i = 0; i < argc; i++)
        if (lw::isnum(argv[i]) && inrange(atom_getlong(&argv[i])))
            each(atom_getlong(&argv[i]));
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qpedal> c("qpedal", "Sustain and sostenuto pedals per pitch: note-offs of pedalled pitches wait.");
    c.inlet("Pitch", "A pitch: a note-on with the stored velocity, or a note-off when it is 0.");
    c.call_inlet("Velocity", set_velocity, nullptr, "The velocity of the pitches that follow (0: note-offs; negative ignored).");
    c.outlet(&t_qpedal::pitchout, "Pitch");
    c.outlet(&t_qpedal::velout, "Velocity");
    c.message("int", in_int, "A note-on of the pitch (0 to 127) with the stored velocity, or its note-off when that is 0.");
    c.message("list", in_list, "pitch velocity: a note-on, or a note-off when the velocity is 0 or no number.");
    c.message("sust", sust, "Pedals the listed pitches, or all of them.");
    c.message("sustoff", sustoff, "Lets go of the pedal for the listed pitches, or all; held notes stay held.");
    c.message("sost", sost, "Pedals the listed pitches and every pitch sounding now (sostenuto).");
    c.message("release", release, "Ends the held notes of the listed pitches, or all, and lets go of their pedal.");
    c.message("bang", bang, "As release of every pitch.");
    c.message("mute", mute, "Ends every sounding or held note of the listed pitches, or all, now.");
    return c.finish();
}
