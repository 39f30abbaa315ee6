// The shape shared by the element-wise operators: an input (int, float or
// list) at the left inlet combined member by member with a stored list.
// Each operator supplies only its texts, constants and `combine`, which gets
// the input atom and its numeric value: a float handler's value is the double
// it was handed, not its 32-bit copy in the atom.
#pragma once

#include "lw.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace elementwise {

// Where the input member came from; a few operators convert differently.
enum class From { List, Int, Float };

struct t_ew {
    t_object ob;
    void* proxy;
    t_atom_long inletnum;
    lw::ListCore core;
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
    static inline t_class* cls = nullptr;

    static void store_all(t_ew* x, const t_atom& a) { lw::buffer_setall(x->core.stored, x->core.maxlistsize, Op::store_atom(a)); }

    static void store_list(t_ew* x, long argc, const t_atom* argv)
    {
        t_atom tail = Op::zero_tail ? lw::along(0) : Op::fill();
        lw::buffer_setlist_as(x->core.stored, x->core.maxlistsize, tail, argc, argv, Op::list_atom);
    }

    // One input atom against every stored member (left-inlet int or float).
    static void scalar(t_ew* x, const t_atom& in, double value, From from)
    {
        lw::ListCore& c = x->core;
        t_atom* out = c.out.atoms;
        const t_atom* st = c.stored.atoms;
        t_atom_long n = c.stored.count;
        for (t_atom_long j = 0; j < n; j++)
            out[j] = Op::combine(in, In{in, value, true}, st[j], from);
        c.out.count = n;
        lw::core_remember(c, 1, &in);
        lw::out_numeric(x->outlet, n, out);
    }

    static void in_int(t_ew* x, t_atom_long n)
    {
        if (lw::inlet(x))
            store_all(x, lw::along(n));
        else
            scalar(x, lw::along(n), (double)n, From::Int);
    }

    static void in_float(t_ew* x, double f)
    {
        if (lw::inlet(x))
            store_all(x, lw::afloat(f));
        else
            scalar(x, lw::afloat(f), f, From::Float);
    }

    static void in_list(t_ew* x, t_symbol*, long argc, t_atom* argv)
    {
        if (lw::inlet(x)) {
            store_list(x, argc, argv);
            return;
        }
        lw::ListCore& c = x->core;
        t_atom_long k = argc < c.maxlistsize ? (t_atom_long)argc : c.maxlistsize;
        t_atom* out = c.out.atoms;
        t_atom* last = c.last.atoms;
        const t_atom* st = c.stored.atoms;
        if (last != argv && k > 0)
            std::memcpy(last, argv, (size_t)k * sizeof(t_atom));
        for (t_atom_long i = 0; i < k; i++)
            out[i] = Op::combine(last[i], In{last[i], 0.0, false}, st[i], From::List);
        c.out.count = k;
        c.last.count = k;
        lw::out_numeric(x->outlet, k, out);
    }

    static void bang(t_ew* x) { lw::repeat_last(x, x->core.last, in_int, in_float, in_list); }

    static void clear(t_ew* x) { lw::core_clear(x->core, Op::fill(), Op::clear_value()); }

    static t_max_err set_size(t_ew* x, void*, long argc, t_atom* argv)
    {
        t_atom_long n;
        if (lw::setter_size(argc, argv, &n))
            lw::core_resize(x->core, n, Op::fill());
        return MAX_ERR_NONE;
    }

    static void assist(t_ew*, void*, long kind, long index, char* s)
    {
        lw::assist_common(kind, index, s, Op::in0, "store this", Op::out0);
    }

    static void* make(t_symbol*, long argc, t_atom* argv)
    {
        t_ew* x = (t_ew*)object_alloc(cls);
        if (!x)
            return nullptr;
        x->proxy = proxy_new(x, 1, &x->inletnum);
        x->outlet = outlet_new(x, nullptr);
        lw::Args a = lw::scan_args(argc, argv);
        lw::core_new(x->core, a.size, Op::fill());
        lw::ListCore& c = x->core;
        if (a.argc == 1)
            store_all(x, Op::arg_atom(a.argv[0]));
        else if (a.argc > 1)
            lw::buffer_setlist_as(c.stored, c.maxlistsize, Op::fill(), a.argc, a.argv, Op::arg_atom);
        else
            store_all(x, Op::fill());
        if (Op::zeros_as_last) {
            t_atom_long k = a.argc < c.maxlistsize ? (t_atom_long)a.argc : c.maxlistsize;
            for (t_atom_long i = 0; i < k; i++)
                c.last.atoms[i] = lw::along(0);
            c.last.count = k;
        }
        return x;
    }

    static void destroy(t_ew* x)
    {
        lw::core_free(x->core);
        freeobject((t_object*)x->proxy);
    }

    static int setup()
    {
        t_class* c = lw::class_begin(Op::name, (method)make, (method)destroy, sizeof(t_ew));
        lw::add_inputs(c, in_int, in_float, in_list);
        class_addmethod(c, (method)bang, "bang", 0);
        class_addmethod(c, (method)clear, "clear", 0);
        lw::add_assist(c, (method)assist);
        lw::add_sizeattr(c, calcoffset(t_ew, core.maxlistsize), (method)set_size);
        lw::class_finish(c, &cls);
        return 0;
    }
};

} // namespace elementwise
