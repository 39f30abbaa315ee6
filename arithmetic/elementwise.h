// The shape shared by the element-wise operators: an input (int, float or
// list) at the left inlet combined member by member with a stored list.
// Each operator supplies only its texts, constants and `combine`, which gets
// the input atom and its numeric value: a float handler's value is the double
// it was handed, not its 32-bit copy in the atom.
#pragma once

#include "object.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace elementwise {

// Where the input member came from; a few operators convert differently.
enum class From { List, Int, Float };

struct t_ew {
    lw::Box box;
    lw::Buffer stored;
    lw::Buffer out;
    lw::Buffer last; // the last left input, for "bang"
    void* outlet;
};

// Defaults an operator may shadow.
struct Plain {
    static constexpr bool zeros_as_last = false; // last input: one 0 per list argument
    static constexpr bool zero_tail = false;     // right-inlet list: later slots 0, not the fill
    static t_atom arg_atom(const t_atom& a) { return a; }
    static t_atom store_atom(const t_atom& a) { return a; }
    static t_atom list_atom(const t_atom& a) { return a; }
    static t_atom clear_value() { return lw::along(0); }
};

// --- defined 32-bit integer arithmetic -----------------------------------

inline t_atom_long wrap(int64_t v) { return (t_atom_long)(uint32_t)(uint64_t)v; }
inline t_atom_long idiv(t_atom_long a, t_atom_long b) { return wrap((int64_t)a / b); }
inline t_atom_long imod(t_atom_long a, t_atom_long b) { return b == -1 ? 0 : a % b; }
inline bool iszero(const t_atom& a)
{
    return (a.a_type == A_LONG && a.a_w.w_long == 0) || (a.a_type == A_FLOAT && a.a_w.w_float == 0.0f);
}
// The input member as a double: the handler's own double for a single int or
// float, read from the atom for a list member, and only where a path needs it.
// A number atom's value; only for atoms already known to be int or float.
inline double num(const t_atom& a) { return a.a_type == A_FLOAT ? (double)a.a_w.w_float : (double)a.a_w.w_long; }

struct In {
    const t_atom& atom;
    double value;
    bool given;
    double operator()() const { return given ? value : num(atom); }
};

// The input is zero: an integer 0, or a float whose value is 0.0.
inline bool iszero(const t_atom& x, const In& xv) { return lw::isnum(x) && xv() == 0.0; }
inline bool bothint(const t_atom& x, const t_atom& s) { return x.a_type == A_LONG && s.a_type == A_LONG; }

// The input where `wins` prefers it to the stored member, else the stored
// member: two ints as ints, other numbers as floats, a symbol the input.
template <class Wins>
t_atom pick(const t_atom& x, const In& xv, const t_atom& s, Wins wins)
{
    t_atom r;
    if (bothint(x, s)) {
        // copied out first: a packed atom's value cannot be bound to a reference
        t_atom_long a = x.a_w.w_long, b = s.a_w.w_long;
        r.a_type = A_LONG;
        r.a_w.w_long = wins(a, b) ? a : b;
        return r;
    }
    if (!xv.given && x.a_type == A_FLOAT && s.a_type == A_FLOAT) {
        // two 32-bit floats compare as their doubles do, and the winner is one of them
        float a = x.a_w.w_float, b = s.a_w.w_float;
        r.a_type = A_FLOAT;
        r.a_w.w_float = wins(a, b) ? a : b;
        return r;
    }
    if (!lw::isnum(x) || !lw::isnum(s))
        return x;
    double a = xv(), b = num(s);
    return lw::afloat(wins(a, b) ? a : b);
}

template <class Op>
struct Object {
    static void store_all(t_ew* x, const t_atom& a) { lw::buffer_setall(x->stored, x->box.maxlistsize, Op::store_atom(a)); }

    static void store_list(t_ew* x, long argc, const t_atom* argv)
    {
        t_atom tail = Op::zero_tail ? lw::along(0) : Op::fill();
        lw::buffer_setlist_as(x->stored, x->box.maxlistsize, tail, argc, argv, Op::list_atom);
    }

    // One input atom against every stored member (left-inlet int or float).
    static void scalar(t_ew* x, const t_atom& in, double value, From from)
    {
        t_atom* out = x->out.atoms;
        const t_atom* st = x->stored.atoms;
        t_atom_long n = x->stored.count;
        for (t_atom_long j = 0; j < n; j++)
            out[j] = Op::combine(in, In{in, value, true}, st[j], from);
        x->out.count = n;
        lw::buffer_copy(x->last, x->box.maxlistsize, 1, &in);
        lw::out_numeric(x->outlet, n, out);
    }

    static void in_int(t_ew* x, t_atom_long n) { scalar(x, lw::along(n), (double)n, From::Int); }
    static void in_float(t_ew* x, double f) { scalar(x, lw::afloat(f), f, From::Float); }

    static void in_list(t_ew* x, t_symbol*, long argc, t_atom* argv)
    {
        t_atom_long size = x->box.maxlistsize;
        t_atom_long k = argc < size ? (t_atom_long)argc : size;
        t_atom* out = x->out.atoms;
        t_atom* last = x->last.atoms;
        const t_atom* st = x->stored.atoms;
        if (last != argv && k > 0)
            std::memcpy(last, argv, (size_t)k * sizeof(t_atom));
        for (t_atom_long i = 0; i < k; i++)
            out[i] = Op::combine(last[i], In{last[i], 0.0, false}, st[i], From::List);
        x->out.count = k;
        x->last.count = k;
        lw::out_numeric(x->outlet, k, out);
    }

    // The right inlet: a number fills every stored slot, a list is stored.
    static void cold_atom(t_ew* x, long, const t_atom& a) { store_all(x, a); }
    static void cold_list(t_ew* x, long, long argc, t_atom* argv) { store_list(x, argc, argv); }
    static void store_int(t_ew* x, t_atom_long n) { store_all(x, lw::along(n)); }
    static void store_float(t_ew* x, double f) { store_all(x, lw::afloat(f)); }
    static void store_gimme(t_ew* x, t_symbol*, long argc, t_atom* argv) { store_list(x, argc, argv); }

    // The last left input again; at the right inlet it is stored instead.
    static void bang(t_ew* x)
    {
        if (lw::inlet(x))
            lw::repeat_last(x, x->last, store_int, store_float, store_gimme);
        else
            lw::repeat_last(x, x->last, in_int, in_float, in_list);
    }

    // The stored slots back to the fill, the last input the clear value.
    static void clear(t_ew* x)
    {
        lw::buffer_setall(x->stored, x->box.maxlistsize, Op::fill());
        lw::buffer_setall(x->last, x->box.maxlistsize, Op::clear_value());
    }

    static bool create(t_ew* x, lw::Args& a)
    {
        if (a.argc == 1)
            store_all(x, Op::arg_atom(a.argv[0]));
        else if (a.argc > 1)
            lw::buffer_setlist_as(x->stored, a.size, Op::fill(), a.argc, a.argv, Op::arg_atom);
        else
            store_all(x, Op::fill());
        if (Op::zeros_as_last) {
            t_atom_long k = a.argc < a.size ? (t_atom_long)a.argc : a.size;
            for (t_atom_long i = 0; i < k; i++)
                x->last.atoms[i] = lw::along(0);
            x->last.count = k;
        }
        return true;
    }

    static int setup()
    {
        lw::Class<t_ew> c(Op::name, Op::description);
        c.inlet(Op::in0, "A number or list combined member by member with the stored list; the result goes out.");
        c.call_inlet("store this", cold_atom, cold_list,
                     "The stored list: a number fills every member, a list is stored with the fill behind it.");
        c.outlet(&t_ew::outlet, Op::out0);
        c.arg("list", "the stored list: one number fills every member, several are stored with the fill behind "
                      "them");
        c.listsize();
        c.buffer(&t_ew::out, lw::along(0));
        c.buffer(&t_ew::stored, Op::fill());
        c.buffer(&t_ew::last, lw::along(0));
        c.create(create);
        c.inputs(in_int, in_float, in_list, "Combines the number or list with the stored list and sends the result.");
        c.message("bang", bang, "Repeats the last left input; at the right inlet, stores it.", lw::at_every_inlet);
        c.message("clear", clear, "Sets every stored member to the fill.", lw::at_every_inlet);
        return c.finish();
    }
};

} // namespace elementwise
