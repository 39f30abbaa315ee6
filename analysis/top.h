// qhighest and qlowest: the N most extreme members of a list with their
// positions, or for N of one the single extreme, optionally as the middle of
// its plateau. One record and one ranking serve both; `sign` +1 ranks the
// largest first, -1 the smallest.
#pragma once

#include "rank.h"

namespace top {

using rank::isfloat;
using rank::isint;
using lw::fit;

struct Top {
    lw::Box box;
    t_atom_long howmany;
    t_atom_long plateau;
    t_atom_long sorted;
    t_atom_long negatives; // qhighest only
    lw::Buffer values;    // the last result; its count serves both lists
    lw::Buffer positions;
    lw::Buffer order; // scratch of the rounds
    lw::Buffer byplace;
    lw::Buffer taken;
    void* positionsout; // left
    void* valuesout;    // right
};

// What differs between the two objects.
struct Kind {
    int sign;
    t_atom_long start;     // where the single extreme starts (qhighest: see negatives)
    bool all_rounds;       // every round reports, a position 0 when nothing was found
    bool reverse_sorted;   // sorted results are the rounds' order reversed
};

inline void send(Top* x)
{
    long n = x->values.count;
    if (n == 0)
        return;
    if (n == 1) {
        lw::out_atom(x->valuesout, x->values.atoms[0]);
        lw::out_atom(x->positionsout, x->positions.atoms[0]);
        return;
    }
    outlet_list(x->valuesout, nullptr, n, x->values.atoms);
    outlet_list(x->positionsout, nullptr, n, x->positions.atoms);
}

// A number at the left inlet: itself, at position 0.
inline void single(Top* x, const t_atom& a)
{
    if (x->box.maxlistsize < 1) {
        lw::out_atom(x->valuesout, a);
        outlet_int(x->positionsout, 0);
        x->values.count = 0;
        return;
    }
    x->values.atoms[0] = a;
    x->positions.atoms[0] = lw::along(0);
    x->values.count = 1;
    send(x);
}

// The run of members equal to member c (same type and value) starting at c:
// its middle, or its start when it runs to the end.
inline double plateau_position(const t_atom* a, long n, long c)
{
    long f = 1;
    while (c + f < n && a[c + f].a_type == a[c].a_type &&
           (isfloat(a[c]) ? a[c + f].a_w.w_float == a[c].a_w.w_float : a[c + f].a_w.w_long == a[c].a_w.w_long))
        f++;
    if (c + f == n)
        return (double)c;
    if (c == 0)
        return (double)(f - 1);
    return c + (f - 1) * 0.5;
}

inline void rank_one(Top* x, const t_atom* a, long n, t_atom_long start, int sign)
{
    long c = rank::scan(a, n, rank::Extreme::of(start), sign);
    if (c < 0)
        c = 0;
    x->values.atoms[0] = a[c];
    x->positions.atoms[0] = x->plateau ? lw::afloat(plateau_position(a, n, c)) : lw::along((t_atom_long)c);
    x->values.count = 1;
}

inline void rank_many(Top* x, const t_atom* a, long n, const Kind& k)
{
    t_atom* pos = x->positions.atoms;
    long got = 0;
    if (x->howmany >= n) {
        for (long i = 0; i < n; i++)
            if ((isint(a[i]) && a[i].a_w.w_long != 0) || (isfloat(a[i]) && a[i].a_w.w_float != 0))
                pos[got++] = lw::along((t_atom_long)i);
    } else {
        rank::RoundScratch s{x->order.atoms, x->byplace.atoms, x->taken.atoms};
        bool positive_only = k.sign > 0 && !x->negatives;
        got = rank::extreme_rounds(a, n, x->howmany, k.sign, positive_only, s, pos);
        if (k.all_rounds)
            while (got < x->howmany)
                pos[got++] = lw::along(0);
        if (!x->sorted)
            rank::sort_ints(pos, got);
        else if (k.reverse_sorted)
            std::reverse(pos, pos + got);
    }
    for (long i = 0; i < got; i++)
        x->values.atoms[i] = a[pos[i].a_w.w_long];
    x->values.count = got;
}

inline void rank_list(Top* x, long argc, const t_atom* argv, const Kind& k)
{
    long n = fit(argc, x->box.maxlistsize);
    if (n == 0)
        return; // no member to report
    if (x->howmany <= 1) {
        t_atom_long start = k.sign > 0 && x->negatives ? -2147483647 : k.start;
        rank_one(x, argv, n, start, k.sign);
    } else
        rank_many(x, argv, n, k);
    send(x);
}

// N from a number: below 1 it is 1 with the plateau on.
inline void set_howmany(Top* x, t_atom_long n)
{
    x->plateau = n < 1;
    x->howmany = n < 1 ? 1 : n;
}

inline bool create(Top* x, lw::Args& a)
{
    x->howmany = 1;
    x->plateau = 0;
    x->sorted = 0;
    x->negatives = 0;
    x->values.count = 0;
    if (a.argc > 0 && lw::isnum(a.argv[0]))
        set_howmany(x, atom_getlong(&a.argv[0]));
    if (a.argc > 1 && lw::isnum(a.argv[1]))
        x->sorted = rank::value(a.argv[1]) != 0;
    return true;
}

// Only at the left inlet: the right one only stores.
inline void bang(Top* x)
{
    if (!lw::inlet(x))
        send(x);
}
inline void sort_on(Top* x) { x->sorted = 1; }
inline void sort_off(Top* x) { x->sorted = 0; }

// The texts and handlers the two objects declare differently.
struct Decl {
    const char* name;
    const char* description;
    const char* leftin_doc;
    void (*right)(Top*, long, const t_atom&);
    const char* rightin_doc;
    const char* leftout;
    const char* rightout;
    void (*fint)(Top*, t_atom_long);
    void (*ffloat)(Top*, double);
    void (*flist)(Top*, t_symbol*, long, t_atom*);
    const char* inputs_doc;
};

// Everything but the object's own messages.
template <class C>
void declare(C& c, const Decl& d)
{
    c.inlet("List to Process", d.leftin_doc);
    c.call_inlet("Number of values to find", d.right, nullptr, d.rightin_doc);
    c.outlet(&Top::positionsout, d.leftout, lw::OutletKind::Any, "The positions: ints, or a float in plateau mode.");
    c.outlet(&Top::valuesout, d.rightout, lw::OutletKind::Any, "The members found, in the same order.");
    c.arg("N", "how many members to find; below 1, one found as the middle of its plateau");
    c.arg("sort", "nonzero: the results in order of value");
    c.listsize();
    c.buffer(&Top::values, lw::along(0));
    c.buffer(&Top::positions, lw::along(0));
    c.buffer(&Top::order, lw::along(0));
    c.buffer(&Top::byplace, lw::along(0));
    c.buffer(&Top::taken, lw::along(0));
    c.create(create);
    c.inputs(d.fint, d.ffloat, d.flist, d.inputs_doc);
    c.message("bang", bang, "Sends the last result again.");
    c.message("sort", sort_on, "Sends several results in order of value.", lw::at_every_inlet);
    c.message("sortoff", sort_off, "Sends several results in list order.", lw::at_every_inlet);
}

// The whole of `main`: `more` adds the object's own messages.
template <class More>
int main(const Decl& d, More more)
{
    lw::Class<Top> c(d.name, d.description);
    declare(c, d);
    more(c);
    return c.finish();
}

} // namespace top
