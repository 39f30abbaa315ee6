// The note-off queue of the MIDI objects: a ring of pending note-offs kept in
// off-time order, driven by one clock set to absolute times. A slot whose
// pitch is 0 was released early and expires without output, so pitch 0 never
// gets a note-off from the queue.
//
// Emptiness is read from head and tail only (times are cleared as slots
// expire, but a pending note may fall due at time 0), so no note-off can be
// stranded behind a slot that merely looks empty.
#pragma once

#include "maxapi.h"

#include <cstdint>
#include <type_traits>

namespace noteoffs {

struct Slot {
    t_atom_long pitch;
    t_atom_long time;
};

constexpr t_atom_long kReleased = 0;

// A slot released early expires without output. Slots of other kinds (a
// channel, a released flag of their own) bring their own pair of these.
inline bool released(const Slot& s) { return s.pitch == kReleased; }
inline void mark_released(Slot& s) { s.pitch = kReleased; }

// A slot that carries its channel and marks its release apart from the
// pitch, so that every pitch (0 and negative ones included) gets its note-off.
struct Marked {
    t_atom_long pitch;
    t_atom_long channel;
    t_atom_long time;
    bool gone;
};
inline bool released(const Marked& s) { return s.gone; }
inline void mark_released(Marked& s) { s.gone = true; }

// One slot always stays free: N - 1 notes can be pending.
template <t_atom_long N, class S = Slot>
struct Queue {
    S slots[N];
    t_atom_long head;
    t_atom_long tail;
};

template <t_atom_long N>
constexpr t_atom_long next(t_atom_long i)
{
    return (i + 1) % N;
}

template <t_atom_long N, class S>
bool empty(const Queue<N, S>& q)
{
    return q.head == q.tail;
}

template <t_atom_long N, class S>
bool full(const Queue<N, S>& q)
{
    return next<N>(q.tail) == q.head;
}

// A note starting at `now` and lasting `dur` ms ends at this absolute time:
// never before now (a duration of 0 or less ends it at once) and saturated
// instead of overflowing.
inline t_atom_long offtime(t_atom_long now, t_atom_long dur)
{
    if (dur <= 0)
        return now;
    int64_t t = (int64_t)now + dur;
    return t > INT32_MAX ? INT32_MAX : (t_atom_long)t;
}

// The creation arguments of the note handlers: one is the duration (above
// 0); two are velocity (1 to 127) and duration; a third (above 0) sets
// `third`. Values outside those ranges leave the defaults.
inline void note_args(long argc, const t_atom* argv, t_atom_long& velocity, t_atom_long& duration,
                      t_atom_long& third)
{
    auto arg = [argc, argv](long i) { return i < argc ? atom_getlong(&argv[i]) : 0; };
    if (argc == 1) {
        if (arg(0) > 0)
            duration = arg(0);
        return;
    }
    if (argc < 2)
        return;
    if (arg(0) >= 1 && arg(0) <= 127)
        velocity = arg(0);
    if (arg(1) > 0)
        duration = arg(1);
    if (argc >= 3 && arg(2) > 0)
        third = arg(2);
}

// The note-off of a slot: `off` takes the slot, or for plain slots the pitch.
template <class Off, class S>
void emit(Off& off, const S& s)
{
    if constexpr (std::is_invocable_v<Off&, const S&>)
        off(s);
    else
        off(s.pitch);
}

// Sets the clock to the earliest pending off-time, if any.
template <t_atom_long N, class S>
void arm(const Queue<N, S>& q, t_clock* clock)
{
    if (empty(q))
        return;
    t_atom_long t = q.slots[q.head].time;
    t_atom_long now = gettime();
    clock_set(clock, t > now ? t : now);
}

// Ends the earliest pending note (silently if it was released early).
// The slot leaves the queue before the note-off is sent, so that whatever the
// output triggers sees a consistent queue.
template <t_atom_long N, class S, class Off>
bool expire(Queue<N, S>& q, Off&& off)
{
    if (empty(q))
        return false;
    S s = q.slots[q.head];
    q.slots[q.head].time = 0;
    q.head = next<N>(q.head);
    if (!released(s))
        emit(off, s);
    return true;
}

// The note-off clock's routine: one note per firing; notes due together end
// in successive firings at that time.
template <t_atom_long N, class S, class Off>
void tick(Queue<N, S>& q, t_clock* clock, Off&& off)
{
    expire(q, off);
    arm(q, clock);
}

// Sorted insertion with the scheduler locked out; a full queue first ends its
// earliest note. A note with the same off-time as a pending one goes before it.
// That early note-off goes out only once the new note is in place: a patch
// that answers it with another note into this object would otherwise find the
// queue full again and the insertion below would overrun it, dropping every
// pending note-off.
template <t_atom_long N, class S, class Off>
void insert_slot(Queue<N, S>& q, t_clock* clock, const S& slot, Off&& off, bool after_equal = false)
{
    t_atom_long locked = lockout_set(1);
    bool ended = false;
    S early{};
    if (full(q)) {
        early = q.slots[q.head];
        ended = !released(early);
        q.slots[q.head].time = 0;
        q.head = next<N>(q.head);
    }
    t_atom_long at = q.head;
    // after_equal: behind the notes that end at the same time, in the order
    // they came (a queue that appends, kept in time order)
    while (at != q.tail && (q.slots[at].time < slot.time || (after_equal && q.slots[at].time == slot.time)))
        at = next<N>(at);
    t_atom_long j = q.tail;
    while (j != at) {
        t_atom_long prev = (j + N - 1) % N;
        q.slots[j] = q.slots[prev];
        j = prev;
    }
    q.slots[at] = slot;
    q.tail = next<N>(q.tail);
    if (ended)
        emit(off, early);
    lockout_set(locked);
    arm(q, clock);
}

template <t_atom_long N, class Off>
void insert(Queue<N>& q, t_clock* clock, t_atom_long pitch, t_atom_long time, Off&& off)
{
    insert_slot(q, clock, Slot{pitch, time}, off);
}

// Releases the first pending slot that `match` picks, sending its note-off
// now when `sound` is set; the slot stays and expires silently.
template <t_atom_long N, class S, class Match, class Off>
bool release_first(Queue<N, S>& q, Match&& match, Off&& off, bool sound = true)
{
    for (t_atom_long i = q.head; i != q.tail; i = next<N>(i)) {
        S& s = q.slots[i];
        if (!released(s) && match(s)) {
            S was = s;
            mark_released(s);
            if (sound)
                emit(off, was);
            return true;
        }
    }
    return false;
}

// Sends the note-off of a sounding pitch now; its slot stays and expires
// silently. Pitch 0 is the released marker itself, so it is never matched.
template <t_atom_long N, class Off>
bool release(Queue<N>& q, t_atom_long pitch, Off&& off)
{
    if (pitch == kReleased)
        return false;
    return release_first(q, [pitch](const Slot& s) { return s.pitch == pitch; }, off);
}

// Sends the earliest pending note-off now, unless that note was already released.
template <t_atom_long N, class S, class Off>
void release_head(Queue<N, S>& q, Off&& off)
{
    if (empty(q))
        return;
    S& s = q.slots[q.head];
    if (released(s))
        return;
    S was = s;
    mark_released(s);
    emit(off, was);
}

// Every pending note-off at once; the clock stops.
template <t_atom_long N, class S, class Off>
void flush(Queue<N, S>& q, t_clock* clock, Off&& off)
{
    while (expire(q, off)) {
    }
    clock_unset(clock);
}

} // namespace noteoffs
