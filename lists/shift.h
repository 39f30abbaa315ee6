// Moving a list by a number of steps, shared by qslide (the edge items
// repeat) and qrotate (the items wrap around): a stored list and its length,
// the steps and the multiplier that "bang" raises.
#pragma once

#include "object.h"
#include "message.h"
#include "readlist.h"

#include <cstdint>

namespace shift {

// The record of qslide and qrotate.
struct Record {
    lw::Box box;
    lw::Buffer stored; // `length` of it used
    lw::Buffer out;
    t_atom_long length;
    t_atom_long steps;
    int64_t multiplier; // bang raises it; 64 bits, so it never wraps
    void* outlet;
};

constexpr t_atom_long kLength = 12;

using readlist::Source;

// Moves n items by s steps into `out` and sends them as a list of n.
template <bool Wrap>
void send_moved(Record* x, const Source& in, t_atom_long n, int64_t s)
{
    t_atom* out = x->out.atoms;
    if (Wrap && n > 0) {
        int64_t r = s % n;
        if (r < 0)
            r += n;
        for (int64_t k = 0; k < n; k++)
            out[k] = in[k - r < 0 ? k - r + n : k - r];
    } else {
        for (int64_t k = 0; k < n; k++) {
            int64_t j = k - s;
            out[k] = in[j < 0 ? 0 : j >= n ? n - 1 : j];
        }
    }
    x->out.count = n;
    outlet_list(x->outlet, nullptr, n, out);
}

// steps × multiplier, brought into a range where it moves the same way.
template <bool Wrap>
int64_t total(const Record* x, t_atom_long n)
{
    if (n <= 0)
        return 0;
    if (Wrap)
        return (int64_t)x->steps % n * (x->multiplier % n) % n;
    return (int64_t)x->steps * (x->multiplier < n + 1 ? x->multiplier : n + 1);
}

template <bool Wrap>
void send_stored(Record* x)
{
    send_moved<Wrap>(x, Source{nullptr, x->stored.atoms, x->length}, x->length, total<Wrap>(x, x->length));
}

// The stored list: 1 then 0s, all of the buffer, of which `length` are used.
inline void stored_default(Record* x)
{
    t_atom_long size = x->box.maxlistsize;
    lw::buffer_setall(x->stored, size, lw::along(0));
    if (size > 0)
        x->stored.atoms[0] = lw::along(1);
    x->length = kLength < size ? kLength : size;
}

// A list or message at the right inlet (head: the selector) becomes the
// stored list, the rest of the buffer 0s.
inline void store(Record* x, const t_atom* head, long argc, const t_atom* argv)
{
    t_atom_long size = x->box.maxlistsize;
    t_atom_long n = head ? lw::message_copy(x->stored.atoms, size, atom_getsym(head), argc, argv)
                         : lw::buffer_copy(x->stored, size, argc, argv);
    for (t_atom_long i = n; i < size; i++)
        x->stored.atoms[i] = lw::along(0);
    x->length = n;
    x->multiplier = 0;
}

template <bool Wrap>
void steps(Record* x, t_atom_long s)
{
    x->steps = s;
    x->multiplier = lw::inlet(x) ? 0 : 1;
    if (!lw::inlet(x))
        send_stored<Wrap>(x);
}

template <bool Wrap>
void list(Record* x, const t_atom* head, long argc, const t_atom* argv)
{
    if (lw::inlet(x)) {
        store(x, head, argc, argv);
        return;
    }
    Source in{head, argv, argc};
    send_moved<Wrap>(x, in, in.fit(x->box.maxlistsize), x->steps);
}

template <bool Wrap>
void bang(Record* x)
{
    if (x->steps != 0)
        x->multiplier++;
    send_stored<Wrap>(x);
}

// Any length below 1 is 1; the buffers bound it.
inline void length(Record* x, t_atom_long n)
{
    if (n < 1)
        n = 1;
    x->length = n < x->box.maxlistsize ? n : x->box.maxlistsize;
}

inline void clear(Record* x)
{
    stored_default(x);
    x->steps = 0;
    x->multiplier = 0;
}

inline void resized(Record* x, t_atom_long, t_atom_long newsize)
{
    if (x->length > newsize)
        x->length = newsize;
}

// The object's handlers, the same for both.
template <bool Wrap>
struct Handlers {
    static void in_int(Record* x, t_atom_long n) { steps<Wrap>(x, n); }
    static void in_float(Record* x, double f) { steps<Wrap>(x, lw::trunc_long(f)); }
    static void in_list(Record* x, t_symbol*, long argc, t_atom* argv) { list<Wrap>(x, nullptr, argc, argv); }
    static void in_anything(Record* x, t_symbol* s, long argc, t_atom* argv)
    {
        t_atom head = lw::asym(s);
        list<Wrap>(x, &head, argc, argv);
    }
    static void in_bang(Record* x) { bang<Wrap>(x); }
    static void in_length(Record* x, t_atom_long n) { length(x, n); }
    static void in_clear(Record* x) { clear(x); }

    // Everything but the texts, which each object words its own way.
    static void declare(lw::Class<Record>& c, const char* steps_doc)
    {
        c.listsize();
        c.buffer(&Record::stored, lw::along(0));
        c.buffer(&Record::out, lw::along(0));
        c.message("int", in_int, steps_doc, lw::at_every_inlet);
        c.message("float", in_float, "As int, truncated.", lw::at_every_inlet);
        c.message("list", in_list,
                  "Left: sends the list moved by the steps; the stored list stays. Right: the stored list, its "
                  "length the number of members.",
                  lw::at_every_inlet);
        c.message("anything", in_anything, "As list, with the selector as the first member.", lw::at_every_inlet);
        c.message("bang", in_bang,
                  "Sends the stored list moved once more: by the steps times a multiplier that each bang raises.",
                  lw::at_every_inlet);
        c.message("length", in_length, "How many members of the stored list are used (at least 1).",
                  lw::optional_at_every_inlet);
        c.message("clear", in_clear, "Stored list 1 0 0 ..., length 12, steps 0.", lw::at_every_inlet);
        c.resized(resized);
    }
};

} // namespace shift
