// qblend and qfillgap: a list read as a function of its positions, answered
// at a fractional position. Either inlet takes either role: at the left a list
// is read at the stored position and a number is a position in the stored
// list; at the right both are stored. The two differ only in how they read
// the list and in their texts.
#pragma once

#include "probe.h"

#include <cmath>

namespace blend {

struct Blend {
    lw::Box box;
    lw::Buffer stored;
    double position;
    void* out;
};

// A list as floats: an int as its float, a symbol as 0.0.
struct Floats {
    const t_atom* a;
    long n;
    float operator[](long i) const { return lw::isnum(a[i]) ? (float)atom_getfloat(&a[i]) : 0.0f; }
};

// The answer at x, or false for none.
using Read = bool (*)(const Floats& L, double x, double* answer);

struct Texts {
    const char* stored_symbol; // posted for a symbol stored at the right inlet
    const char* read_symbol;   // posted for a symbol met when reading
};

// Each symbol of the list is posted, then the answer goes out.
inline void answer(Blend* x, const Texts& t, Read read, const t_atom* a, long n, double pos)
{
    for (long i = 0; i < n; i++)
        if (!lw::isnum(a[i]))
            object_post(nullptr, "%s", t.read_symbol);
    double v;
    if (read(Floats{a, n}, pos, &v))
        outlet_float(x->out, v);
}

inline void at(Blend* x, const Texts& t, Read read, double pos)
{
    answer(x, t, read, x->stored.atoms, x->stored.count, pos);
}

inline void list(Blend* x, const Texts& t, Read read, long argc, const t_atom* argv)
{
    answer(x, t, read, argv, lw::fit(argc, x->box.maxlistsize), x->position);
}

// The right inlet's list, as floats; the rest of the buffer 0.0.
inline void store(Blend* x, const Texts& t, long argc, const t_atom* argv)
{
    lw::buffer_setlist_as(x->stored, x->box.maxlistsize, lw::afloat(0), argc, argv, [&t](const t_atom& a) {
        if (!lw::isnum(a))
            object_post(nullptr, "%s", t.stored_symbol);
        return lw::afloat(atom_getfloat(&a));
    });
}

inline void set_position(Blend* x, long, double v) { x->position = v; }

// None: one member 0.0 at position 0. One number: that position. Several:
// the stored list, as it is, with int 0 after it.
inline bool create(Blend* x, lw::Args& a)
{
    x->position = 0;
    if (a.argc >= 2) {
        lw::buffer_setlist(x->stored, a.size, lw::along(0), a.argc, a.argv);
        return true;
    }
    lw::buffer_setall(x->stored, a.size, lw::afloat(0));
    if (a.argc == 1 && lw::isnum(a.argv[0]))
        x->position = atom_getfloat(&a.argv[0]);
    return true;
}

// The handlers of an object that reads with `R` and posts `K`'s texts.
template <const Texts& K, Read R>
struct Handlers {
    static void in_int(Blend* x, t_atom_long n) { at(x, K, R, (double)n); }
    static void in_float(Blend* x, double f) { at(x, K, R, f); }
    static void in_list(Blend* x, t_symbol*, long argc, t_atom* argv) { list(x, K, R, argc, argv); }
    static void in_store(Blend* x, long, long argc, t_atom* argv) { store(x, K, argc, argv); }
};

// The whole declaration but for the name and description.
template <const Texts& K, Read R, class C>
void declare(C& c, const char* const (&in)[2], const char* out)
{
    using H = Handlers<K, R>;
    probe::Family<Blend> f(c, &Blend::stored, lw::along(0));
    f.probe_inlet(in[0], "A position at which the stored list is read now, or a list read at the stored position.");
    f.store_numbers(in[1], set_position, H::in_store, "A position to store, or a list to store (as floats).");
    c.outlet(&Blend::out, out, lw::OutletKind::Any, "The value at the position, as a float.");
    c.arg("list or position", "one number: the stored position; two or more: the stored list");
    c.listsize();
    c.create(create);
    f.inputs(H::in_int, H::in_float, H::in_list,
             "A number: the stored list read there. A list: read at the stored position.");
    f.clear("Sets the stored list to the single int 0.");
}

} // namespace blend
