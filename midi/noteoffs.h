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

namespace noteoffs {

struct Slot {
    t_atom_long pitch;
    t_atom_long time;
};

// One slot always stays free: N - 1 notes can be pending.
template <t_atom_long N>
struct Queue {
    Slot slots[N];
    t_atom_long head;
    t_atom_long tail;
};

constexpr t_atom_long kReleased = 0;

template <t_atom_long N>
constexpr t_atom_long next(t_atom_long i)
{
    return (i + 1) % N;
}

template <t_atom_long N>
bool empty(const Queue<N>& q)
{
    return q.head == q.tail;
}

template <t_atom_long N>
bool full(const Queue<N>& q)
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

// Sets the clock to the earliest pending off-time, if any.
template <t_atom_long N>
void arm(const Queue<N>& q, t_clock* clock)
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
template <t_atom_long N, class Off>
bool expire(Queue<N>& q, Off&& off)
{
    if (empty(q))
        return false;
    Slot s = q.slots[q.head];
    q.slots[q.head].time = 0;
    q.head = next<N>(q.head);
    if (s.pitch != kReleased)
        off(s.pitch);
    return true;
}

// The note-off clock's routine: one note per firing; notes due together end
// in successive firings at that time.
template <t_atom_long N, class Off>
void tick(Queue<N>& q, t_clock* clock, Off&& off)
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
template <t_atom_long N, class Off>
void insert(Queue<N>& q, t_clock* clock, t_atom_long pitch, t_atom_long time, Off&& off)
{
    t_atom_long locked = lockout_set(1);
    Slot ended{kReleased, 0};
    if (full(q)) {
        ended = q.slots[q.head];
        q.slots[q.head].time = 0;
        q.head = next<N>(q.head);
    }
    t_atom_long at = q.head;
    while (at != q.tail && q.slots[at].time < time)
        at = next<N>(at);
    t_atom_long j = q.tail;
    while (j != at) {
        t_atom_long prev = (j + N - 1) % N;
        q.slots[j] = q.slots[prev];
        j = prev;
    }
    q.slots[at] = Slot{pitch, time};
    q.tail = next<N>(q.tail);
    if (ended.pitch != kReleased)
        off(ended.pitch);
    lockout_set(locked);
    arm(q, clock);
}

// Sends the note-off of a sounding pitch now; its slot stays and expires
// silently. Pitch 0 is the released marker itself, so it is never matched.
template <t_atom_long N, class Off>
bool release(Queue<N>& q, t_atom_long pitch, Off&& off)
{
    if (pitch == kReleased)
        return false;
    for (t_atom_long i = q.head; i != q.tail; i = next<N>(i)) {
        if (q.slots[i].pitch == pitch) {
            q.slots[i].pitch = kReleased;
            off(pitch);
            return true;
        }
    }
    return false;
}

// Sends the earliest pending note-off now, unless that note was already released.
template <t_atom_long N, class Off>
void release_head(Queue<N>& q, Off&& off)
{
    if (empty(q))
        return;
    Slot& s = q.slots[q.head];
    if (s.pitch == kReleased)
        return;
    t_atom_long p = s.pitch;
    s.pitch = kReleased;
    off(p);
}

// Every pending note-off at once; the clock stops.
template <t_atom_long N, class Off>
void flush(Queue<N>& q, t_clock* clock, Off&& off)
{
    while (expire(q, off)) {
    }
    clock_unset(clock);
}

} // namespace noteoffs
