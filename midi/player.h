// The note player of the MIDI objects: a note-off queue with its clock and the
// two int outlets a note leaves by (velocity right, then pitch left). An
// object holds one as a member and declares it once with `midi::declare`,
// which makes the outlets and the clock and frees the clock with the box.
#pragma once

#include "noteoffs.h"
#include "object.h"

#include <type_traits>
#include <utility>

namespace midi {

template <t_atom_long N>
struct Player {
    noteoffs::Queue<N> queue;
    t_clock* offclock;
    void* pitchout; // left
    void* velout;   // right
    t_atom_long lastpitch; // the pitch struck last; 0 once everything was flushed
};

// A note: velocity, then pitch; a note-off has velocity 0.
template <t_atom_long N>
void note(Player<N>& p, t_atom_long velocity, t_atom_long pitch)
{
    outlet_int(p.velout, velocity);
    outlet_int(p.pitchout, pitch);
}

template <t_atom_long N>
auto off(Player<N>& p)
{
    return [&p](t_atom_long pitch) { note(p, 0, pitch); };
}

// Strikes a pitch now and queues its note-off `dur` ms later.
template <t_atom_long N>
void strike(Player<N>& p, t_atom_long velocity, t_atom_long pitch, t_atom_long dur)
{
    note(p, velocity, pitch);
    p.lastpitch = pitch;
    schedule(p, pitch, dur);
}

template <t_atom_long N>
void schedule(Player<N>& p, t_atom_long pitch, t_atom_long dur)
{
    noteoffs::insert(p.queue, p.offclock, pitch, noteoffs::offtime(gettime(), dur), off(p));
}

// The note-off of a sounding pitch now (its slot expires silently).
template <t_atom_long N>
bool release(Player<N>& p, t_atom_long pitch)
{
    return noteoffs::release(p.queue, pitch, off(p));
}

template <t_atom_long N>
void release_head(Player<N>& p)
{
    noteoffs::release_head(p.queue, off(p));
}

// Every pending note-off at once; no pitch counts as the last one any more.
template <t_atom_long N>
void flush(Player<N>& p)
{
    noteoffs::flush(p.queue, p.offclock, off(p));
    p.lastpitch = 0;
}

template <class T, auto P>
using PlayerOf = std::remove_cvref_t<decltype(std::declval<T&>().*P)>;

// The note-off clock's routine of the player held at P.
template <class T, auto P>
void off_tick(T* x)
{
    auto& p = x->*P;
    noteoffs::tick(p.queue, p.offclock, off(p));
}

// The player's part of the declaration: outlet 0 the pitch, outlet 1 the
// velocity, both ints, and the note-off clock. Declare it before any other
// outlet of the object.
template <auto P, class T>
void declare(lw::Class<T>& c, const char* pitch, const char* velocity)
{
    using Pl = PlayerOf<T, P>;
    c.outlet(P, &Pl::pitchout, pitch, lw::OutletKind::Int, "The pitch of each note-on and note-off.");
    c.outlet(P, &Pl::velout, velocity, lw::OutletKind::Int,
             "The velocity of each note, sent just before its pitch; 0 for a note-off.");
    c.clock(P, &Pl::offclock, off_tick<T, P>);
}

// The order in which a strum or tremolo runs over its pitches.
enum Mode : t_atom_long { Up = 0, Down = 1, UpDown = 2 };

// A number at inlet 1, 2 or 3 (or further right): the velocity (0 to 127),
// the duration in ms (above 0) or the rate in ms (0 or more). Any other value
// is ignored.
inline void set_default(t_atom_long inlet, t_atom_long n, t_atom_long& velocity, t_atom_long& duration,
                        t_atom_long& rate)
{
    switch (inlet) {
    case 1:
        if (n >= 0 && n <= 127)
            velocity = n;
        break;
    case 2:
        if (n > 0)
            duration = n;
        break;
    default:
        if (n >= 0)
            rate = n;
        break;
    }
}

// Where a pass over the pitches starts: upwards from `first` in up mode, and
// in up-down mode after a downward pass; otherwise downwards from `last`.
inline t_atom_long start_pass(t_atom_long mode, t_atom_long& direction, t_atom_long first, t_atom_long last)
{
    if (mode == Up || (mode == UpDown && direction == Down)) {
        direction = Up;
        return first;
    }
    direction = Down;
    return last;
}

} // namespace midi
