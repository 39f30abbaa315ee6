// Shapes shared by the arithmetic objects that have no stored operand list:
// running totals kept member by member (qtotal, and qclip with its bounds),
// the last list that "bang" repeats, and the numbers the results are made
// of.
#pragma once

#include "object.h"

#include <cmath>
#include <cstdint>

namespace unary {

// A number atom's value; only for atoms already known to be int or float.
inline double num(const t_atom& a) { return a.a_type == A_FLOAT ? (double)a.a_w.w_float : (double)a.a_w.w_long; }

// 32-bit integer sum, wrapping where it would overflow.
inline t_atom_long wrap_add(t_atom_long a, t_atom_long b) { return (t_atom_long)((uint32_t)a + (uint32_t)b); }

// An integer's magnitude; the most negative integer has none and stays.
inline t_atom_long magnitude(t_atom_long n) { return n < 0 && n != INT32_MIN ? -n : n; }

// --- the last list ---------------------------------------------------------------

// A list at the left inlet is kept (cut to the list size) as the last input
// and handed to `again`, which "bang" repeats; the right inlet only stores,
// so a bang there does nothing.
template <class T, void (*again)(T*)>
struct LastList {
    static void list(T* x, t_symbol*, long argc, t_atom* argv)
    {
        lw::buffer_copy(x->last, x->box.maxlistsize, argc, argv);
        again(x);
    }
    static void bang(T* x)
    {
        if (lw::inlet(x) == 0)
            again(x);
    }
};

// --- running totals ------------------------------------------------------------

// Totals without bounds.
struct Unbounded {
    void operator()(t_atom&) const {}
};

// Each total raised to the low bound, then lowered to the high one; integer
// totals by the integer bounds, float totals by the float bounds.
struct Bounds {
    t_atom_long lowint = 0, highint = 1;
    double lowfloat = 0.0, highfloat = 1.0;
    void operator()(t_atom& a) const
    {
        if (a.a_type == A_LONG) {
            t_atom_long v = a.a_w.w_long;
            if (v < lowint)
                v = lowint;
            if (v > highint)
                v = highint;
            a.a_w.w_long = v;
        } else {
            double v = a.a_w.w_float;
            if (v < lowfloat)
                v = lowfloat;
            if (v > highfloat)
                v = highfloat;
            a = lw::afloat(v);
        }
    }
    // A creation bound: an int sets both forms, a float its own form and its
    // truncation the integer one. A symbol sets nothing.
    static void set(const t_atom& a, t_atom_long& i, double& f)
    {
        if (a.a_type == A_LONG) {
            i = a.a_w.w_long;
            f = (double)i;
        } else if (a.a_type == A_FLOAT) {
            f = a.a_w.w_float;
            i = lw::trunc_long(f);
        }
    }
};

// Adds a number (its atom, and its value as the handler had it) to a total:
// two ints stay an int, anything else becomes a float summed in double.
inline void add(t_atom& total, const t_atom& v, double value)
{
    if (total.a_type == A_LONG && v.a_type == A_LONG)
        total.a_w.w_long = wrap_add(total.a_w.w_long, v.a_w.w_long);
    else
        total = lw::afloat(num(total) + value);
}

// The shape of an object whose record holds `box`, `sum` (the totals) and
// `outlet`, and whose `bound(x)` gives what bounds each total after an
// addition. Numbers and lists add at either inlet; the left one sends too.
template <class T>
struct Totals {
    static void send(T* x) { lw::out_numeric(x->outlet, x->sum.count, x->sum.atoms); }
    static void sent_if_hot(T* x)
    {
        if (lw::inlet(x) == 0)
            send(x);
    }
    // A number adds to every slot, beyond the count too.
    static void add_all(T* x, const t_atom& v, double value)
    {
        auto bound = T::bound(x);
        t_atom* s = x->sum.atoms;
        for (t_atom_long i = 0, n = x->box.maxlistsize; i < n; i++) {
            add(s[i], v, value);
            bound(s[i]);
        }
    }
    // Member by member; a symbol leaves its slot as it is.
    static void add_list(T* x, long argc, const t_atom* argv)
    {
        auto bound = T::bound(x);
        t_atom_long k = lw::fit(argc, x->box.maxlistsize);
        t_atom* s = x->sum.atoms;
        for (t_atom_long i = 0; i < k; i++)
            if (lw::isnum(argv[i])) {
                add(s[i], argv[i], num(argv[i]));
                bound(s[i]);
            }
        if (k > x->sum.count)
            x->sum.count = k;
    }
    static void in_int(T* x, t_atom_long n)
    {
        add_all(x, lw::along(n), (double)n);
        sent_if_hot(x);
    }
    static void in_float(T* x, double f)
    {
        add_all(x, lw::afloat(f), f);
        sent_if_hot(x);
    }
    static void in_list(T* x, t_symbol*, long argc, t_atom* argv)
    {
        add_list(x, argc, argv);
        sent_if_hot(x);
    }
    static void clear(T* x) { lw::buffer_setall(x->sum, x->box.maxlistsize, lw::along(0)); }
    static void flush(T* x)
    {
        send(x);
        clear(x);
    }

    // The messages both objects take, declared once; `bounded` words them
    // for totals kept within bounds.
    static void declare(lw::Class<T>& c, bool bounded)
    {
        c.message("int", in_int,
                  bounded ? "Adds the number to every total and bounds it; the left inlet then sends the totals."
                          : "Adds the number to every total; the left inlet then sends the totals.",
                  lw::at_every_inlet);
        c.message("float", in_float,
                  bounded ? "As int; an integer total becomes a float, bounded by the float bounds."
                          : "As int; an integer total becomes a float.",
                  lw::at_every_inlet);
        c.message("list", in_list,
                  bounded ? "Adds member by member and bounds each total added to; a symbol member adds nothing."
                          : "Adds member by member; a symbol member adds nothing.",
                  lw::at_every_inlet);
        c.message("bang", send, "Sends the totals.", lw::at_every_inlet);
        c.message("clear", clear, "Every total becomes the integer 0; one total is sent from then on.",
                  lw::at_every_inlet);
        c.message("flush", flush, "Sends the totals, then clears them.", lw::at_every_inlet);
    }
};

} // namespace unary
