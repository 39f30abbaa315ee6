// The probe shape of the searching and comparing objects: a list stored at the
// right inlet, probed by what arrives at the left, "bang" at the left probing
// again, "clear" setting the stored list back to its fill. An object names its
// stored list (and, where "bang" repeats the input, its last-input buffer) once
// and declares only what is its own:
//
//     probe::Family<t_x> f(c, &t_x::stored, lw::along(0));
//     f.probe_inlet("List to test", "...").store_inlet("List to store", "...");
//     f.last(&t_x::last).inputs(in_int, in_float, in_list, "...").bang(nullptr, "...").clear("...");
//
// The right inlet stores a copy (a number is a one-member list, a list is cut
// to maxlistsize) unless the object gives its own rule with `store_with`.
#pragma once

#include "search.h"

namespace probe {

template <class T>
struct Family {
    using Int = void (*)(T*, t_atom_long);
    using Float = void (*)(T*, double);
    using List = void (*)(T*, t_symbol*, long, t_atom*);
    using Again = void (*)(T*);

    static inline lw::Buffer T::*storedfield = nullptr;
    static inline lw::Buffer T::*lastfield = nullptr;
    static inline t_atom fill;
    static inline Int fint = nullptr;
    static inline Float ffloat = nullptr;
    static inline List flist = nullptr;
    static inline Again againfn = nullptr;

    lw::Class<T>& c;

    // The stored list and its fill; with `fromargs` the creation arguments
    // fill it as the frame's stored-list rule says (none, one, several).
    Family(lw::Class<T>& c, lw::Buffer T::*stored, t_atom fill, bool fromargs = false) : c(c)
    {
        storedfield = stored;
        Family::fill = fill;
        c.buffer(stored, fill, fromargs);
    }

    // The buffer the last left input is kept in, for "bang".
    Family& last(lw::Buffer T::*field, t_atom lastfill = lw::along(0))
    {
        lastfield = field;
        c.buffer(field, lastfill);
        return *this;
    }
    Family& probe_inlet(const char* assist, const char* doc)
    {
        c.inlet(assist, doc);
        return *this;
    }
    // Numbers and lists stored as a copy; nothing is sent.
    Family& store_inlet(const char* assist, const char* doc)
    {
        c.store_inlet(assist, storedfield, false, doc);
        return *this;
    }
    // Numbers (one atom) and lists stored by the object's own rule.
    Family& store_with(const char* assist, typename lw::Class<T>::Cold one, typename lw::Class<T>::ColdList list,
                       const char* doc)
    {
        c.call_inlet(assist, one, list, doc);
        return *this;
    }
    // Numbers (as a double: an int, or the float's own double) and lists
    // stored by the object's own rule.
    Family& store_numbers(const char* assist, typename lw::Class<T>::ColdNumber number,
                          typename lw::Class<T>::ColdList list, const char* doc)
    {
        c.number_inlet(assist, number, list, doc);
        return *this;
    }
    // The left inlet's int, float and list; kept so that "bang" can repeat
    // the last input through them.
    Family& inputs(Int i, Float f, List l, const char* doc)
    {
        fint = i;
        ffloat = f;
        flist = l;
        c.inputs(i, f, l, doc);
        return *this;
    }
    // "bang" at the left inlet probes again: with `again`, or else the last
    // input through the left inlet's handlers. At the right inlet it does
    // nothing.
    Family& bang(Again again, const char* doc)
    {
        againfn = again;
        c.message("bang", bang_left, doc, lw::at_every_inlet);
        return *this;
    }
    // "clear" (at either inlet): every stored slot the fill, count 1.
    Family& clear(const char* doc)
    {
        c.message("clear", clear_stored, doc, lw::at_every_inlet);
        return *this;
    }

    static lw::Buffer& stored(T* x) { return x->*storedfield; }
    static lw::Buffer& lastinput(T* x) { return x->*lastfield; }
    // The last left input remembered, cut to maxlistsize.
    static void remember(T* x, long argc, const t_atom* argv)
    {
        lw::buffer_copy(x->*lastfield, x->box.maxlistsize, argc, argv);
    }
    static void bang_left(T* x)
    {
        if (lw::inlet(x))
            return;
        if (againfn)
            againfn(x);
        else if (lastfield)
            lw::repeat_last(x, x->*lastfield, fint, ffloat, flist);
    }
    static void clear_stored(T* x) { lw::buffer_setall(x->*storedfield, x->box.maxlistsize, fill); }
};

} // namespace probe
