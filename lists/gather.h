// Pieces shared by the objects that gather items over time, walk lists and
// label them: the mark that ends a list early, the [length] / [mark length]
// creation arguments, and numbers written into assistance texts.
#pragma once

#include "object.h"

#include <cstdint>

namespace gather {

// The value that ends a list early. `kind` is the type compared (A_NOTHING
// when marking is off); `remembered` is what "markon" alone turns on again.
struct Mark {
    short kind;
    short remembered;
    t_atom value; // the last mark set, of type `remembered`
};

inline void mark_init(Mark& m)
{
    m.kind = A_NOTHING;
    m.remembered = A_NOTHING;
    m.value = lw::anothing();
}

// "markon" [v]: with a number or symbol the mark becomes v; either way
// marking is on with the mark last set (still off if none was ever set).
inline void mark_on(Mark& m, long argc, const t_atom* argv)
{
    if (argc > 0 && (lw::isnum(argv[0]) || argv[0].a_type == A_SYM)) {
        m.value = argv[0];
        m.remembered = argv[0].a_type;
    }
    m.kind = m.remembered;
}

inline void mark_off(Mark& m) { m.kind = A_NOTHING; }

// Same kind and same value: an int equal to the int mark, a float exactly
// equal to the float mark, the same symbol.
inline bool is_mark(const Mark& m, const t_atom& a)
{
    if (m.kind == A_NOTHING || a.a_type != m.kind)
        return false;
    switch (a.a_type) {
    case A_LONG:
        return a.a_w.w_long == m.value.a_w.w_long;
    case A_FLOAT:
        return a.a_w.w_float == m.value.a_w.w_float;
    default:
        return a.a_w.w_sym == m.value.a_w.w_sym;
    }
}

// A chunk length between 1 and `size`; anything else (0 or less) is `size`
// (0 only when `size` is 0).
inline t_atom_long chunk_length(t_atom_long n, t_atom_long size)
{
    return n <= 0 || n > size ? size : n;
}

// [length] or [mark length]: one int is the length, one atom of another kind
// the mark; of two or more the first is the mark and the second, if an int,
// the length. A mark given here turns marking on. A length is taken only
// between 1 and `size`; otherwise the length is `size`.
inline t_atom_long length_args(const lw::Args& a, Mark& m)
{
    t_atom_long n = 0;
    if (a.argc == 1 && a.argv[0].a_type == A_LONG)
        n = a.argv[0].a_w.w_long;
    else if (a.argc >= 1) {
        mark_on(m, 1, a.argv);
        if (a.argc >= 2 && a.argv[1].a_type == A_LONG)
            n = a.argv[1].a_w.w_long;
    }
    return n >= 1 && n <= a.size ? n : a.size;
}

// The target length and the mark of the chunk gatherers.
struct Chunks {
    t_atom_long length; // 1 to maxlistsize (0 only when maxlistsize is 0)
    Mark mark;
};

inline void chunks_args(Chunks& c, const lw::Args& a)
{
    mark_init(c.mark);
    c.length = length_args(a, c.mark);
}

// A number at the length inlet (a float truncated); other atoms do nothing.
inline void set_length(Chunks& c, const t_atom& a, t_atom_long size)
{
    if (lw::isnum(a))
        c.length = chunk_length(atom_getlong(&a), size);
}

// After the list size changed: the length is cut to it.
inline void clip_length(Chunks& c, t_atom_long size) { c.length = chunk_length(c.length, size); }

// Writes one item after the gathered ones; false when there is no room
// (only with maxlistsize 0, as a full chunk is sent at once).
inline bool put(lw::Buffer& b, const Chunks& c, const t_atom& a)
{
    if (b.count >= c.length)
        return false;
    b.atoms[b.count++] = a;
    return true;
}

// A list at a cold inlet handed member by member to its one-atom rule.
template <class T, void (*one)(T*, long, const t_atom&)>
void each_member(T* x, long inlet, long argc, t_atom* argv)
{
    for (long i = 0; i < argc; i++)
        one(x, inlet, argv[i]);
}

// The length inlet, the size setter and the creation arguments of an object
// with `items` and `chunks` whose `flush` sends (part of) what is gathered.
template <class T, void (*flush)(T*)>
struct Gatherer {
    // Until the count is below the length, what is gathered goes out.
    static void settle(T* x)
    {
        while (x->items.count > 0 && x->items.count >= x->chunks.length)
            flush(x);
    }
    static void length(T* x, long, const t_atom& a)
    {
        set_length(x->chunks, a, x->box.maxlistsize);
        settle(x);
    }
    static void resized(T* x, t_atom_long, t_atom_long size)
    {
        clip_length(x->chunks, size);
        settle(x);
    }
    static bool create(T* x, lw::Args& a)
    {
        chunks_args(x->chunks, a);
        return true;
    }
    // The right inlet, the list size, the buffer and the creation.
    static void declare(lw::Class<T>& c, const char* assist, const char* doc)
    {
        c.call_inlet(assist, length, each_member<T, length>, doc);
        c.listsize();
        c.buffer(&T::items, lw::along(0));
        c.create(create);
        c.resized(resized);
    }
};

template <class T>
void markon(T* x, t_symbol*, long argc, t_atom* argv)
{
    mark_on(x->chunks.mark, argc, argv);
}
template <class T>
void markoff(T* x)
{
    mark_off(x->chunks.mark);
}

// "markon" and "markoff" of an object with a `chunks` member.
template <class T>
void mark_messages(lw::Class<T>& c)
{
    c.message("markon", markon<T>, "With an int, float or symbol: the mark becomes it; marking on.",
              lw::at_every_inlet);
    c.message("markoff", markoff<T>, "Marking off; the mark is remembered.", lw::at_every_inlet);
}

// `prefix`, then v in decimal with at most three digits (its hundreds, tens
// and units, leading zeros dropped; a "-" first when `sign` and v < 0), then
// `suffix`. `dst` is the host's assistance buffer.
inline void three_digits(char* dst, const char* prefix, int64_t v, bool sign, const char* suffix)
{
    char* p = dst;
    for (const char* s = prefix; *s; s++)
        *p++ = *s;
    if (sign && v < 0)
        *p++ = '-';
    uint64_t m = v < 0 ? (uint64_t)0 - (uint64_t)v : (uint64_t)v;
    m %= 1000;
    if (m >= 100)
        *p++ = (char)('0' + m / 100);
    if (m >= 10)
        *p++ = (char)('0' + m / 10 % 10);
    *p++ = (char)('0' + m % 10);
    for (const char* s = suffix; *s; s++)
        *p++ = *s;
    *p = 0;
}

} // namespace gather
