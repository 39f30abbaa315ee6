// The building shape of the list objects: whatever arrives (a number is a
// one-member list) is added to the object's list at any inlet, and only the
// left inlet then sends. An object supplies how it adds a list (and a
// message, if it takes them) and how it sends, and declares the rest once:
//
//     listshape::Builder<t_x> b(c, add, send);
//     b.hot_inlet("Add to list and output", "...").cold_inlet("Add to list", "...");
//     b.inputs("...").anything(add_message, "...");
#pragma once

#include "message.h"
#include "object.h"

namespace listshape {

inline void zero(t_atom* a, t_atom_long from, t_atom_long to)
{
    for (t_atom_long i = from; i < to; i++)
        atom_setlong(&a[i], 0);
}

template <class T>
struct Builder {
    using Add = void (*)(T*, long argc, const t_atom* argv);
    using AddMessage = void (*)(T*, t_symbol* s, long argc, const t_atom* argv);
    using Send = void (*)(T*);

    static inline Add addfn = nullptr;
    static inline AddMessage messagefn = nullptr;
    static inline Send sendfn = nullptr;

    lw::Class<T>& c;

    Builder(lw::Class<T>& c, Add add, Send send) : c(c)
    {
        addfn = add;
        sendfn = send;
    }

    Builder& hot_inlet(const char* assist, const char* doc)
    {
        c.inlet(assist, doc);
        return *this;
    }
    // A cold inlet adds its numbers and lists without sending.
    Builder& cold_inlet(const char* assist, const char* doc)
    {
        c.call_inlet(assist, cold_atom, cold_list, doc);
        return *this;
    }
    // The left inlet's int, float and list: added, then sent.
    Builder& inputs(const char* doc)
    {
        c.inputs(in_int, in_float, in_list, doc);
        return *this;
    }
    // Any other message, added by `add` as selector and arguments; sent from
    // the left inlet only.
    Builder& anything(AddMessage add, const char* doc)
    {
        messagefn = add;
        c.message("anything", in_anything, doc, lw::at_every_inlet);
        return *this;
    }

    static void in_list(T* x, t_symbol*, long argc, t_atom* argv)
    {
        addfn(x, argc, argv);
        sendfn(x);
    }
    static void in_int(T* x, t_atom_long n)
    {
        t_atom a = lw::along(n);
        in_list(x, nullptr, 1, &a);
    }
    static void in_float(T* x, double f)
    {
        t_atom a = lw::afloat(f);
        in_list(x, nullptr, 1, &a);
    }
    static void in_anything(T* x, t_symbol* s, long argc, t_atom* argv)
    {
        messagefn(x, s, argc, argv);
        if (lw::inlet(x) == 0)
            sendfn(x);
    }
    static void cold_atom(T* x, long, const t_atom& a) { addfn(x, 1, &a); }
    static void cold_list(T* x, long, long argc, t_atom* argv) { addfn(x, argc, argv); }
};

} // namespace listshape
