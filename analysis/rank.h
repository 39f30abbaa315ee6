// Pieces shared by the ranking and statistics objects: the running extreme
// held as an int and a double, the rounds that pick the N most extreme
// members, a member's raw 4-byte value, and sorting positions in a buffer
// made at creation.
#pragma once

#include "object.h"
#include "message.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rank {

using lw::fit;

inline bool isint(const t_atom& a) { return a.a_type == A_LONG; }
inline bool isfloat(const t_atom& a) { return a.a_type == A_FLOAT; }

// The 4-byte value, whatever the type (an int 0 and a float 0.0 agree).
inline uint32_t raw(const t_atom& a)
{
    uint32_t u;
    std::memcpy(&u, &a.a_w, sizeof u);
    return u;
}

// A number's value; a symbol reads 0.
inline double value(const t_atom& a) { return atom_getfloat(&a); }

// The running extreme, kept twice: an int member is compared with the int
// copy, a float member with the double copy. A float's int copy is its value
// cut toward zero (saturated, so that a huge float is defined too). `sign` +1
// looks for the largest, -1 for the smallest; only a strictly more extreme
// member wins, so of equal members the first stays.
struct Extreme {
    t_atom_long i;
    double d;

    static Extreme of(t_atom_long v) { return Extreme{v, (double)v}; }
    static Extreme of(double v) { return Extreme{lw::trunc_long(v), v}; }
    static Extreme of(const t_atom& a) { return isint(a) ? of(a.a_w.w_long) : of((double)a.a_w.w_float); }

    bool beaten_by(const t_atom& a, int sign) const
    {
        if (isint(a))
            return sign > 0 ? a.a_w.w_long > i : a.a_w.w_long < i;
        if (isfloat(a))
            return sign > 0 ? a.a_w.w_float > d : a.a_w.w_float < d;
        return false;
    }
};

// One pass over a[0..n-1] from `start`; the winner's position, or -1 when no
// member beats the start.
inline long scan(const t_atom* a, long n, Extreme start, int sign)
{
    long c = -1;
    for (long k = 0; k < n; k++)
        if (start.beaten_by(a[k], sign)) {
            start = Extreme::of(a[k]);
            c = k;
        }
    return c;
}

// Positions 0..n-1 as int atoms in `idx`, sorted so that `less` holds in
// order; `less` must be a strict total order (break ties by position).
template <class Less>
void sort_positions(t_atom* idx, long n, Less less)
{
    for (long k = 0; k < n; k++)
        idx[k] = lw::along((t_atom_long)k);
    std::sort(idx, idx + n, [&less](const t_atom& a, const t_atom& b) { return less(a.a_w.w_long, b.a_w.w_long); });
}

inline void sort_ints(t_atom* a, long n)
{
    std::sort(a, a + n, [](const t_atom& x, const t_atom& y) { return x.a_w.w_long < y.a_w.w_long; });
}

// --- the N most extreme members ------------------------------------------------

// Scratch for the rounds, each with room for the whole list.
struct RoundScratch {
    t_atom* order;   // eligible positions, most extreme first
    t_atom* byplace; // one band's positions in list order
    t_atom* taken;   // int 1 where a member has been picked
};

// The positions that N rounds of scan() would pick, each round starting
// from -2147483647 (in the direction of `sign`) and leaving out the members
// already picked, written to found[] in the order picked; returns how many.
//
// Instead of N passes the members are sorted once. The rounds agree with a
// plain sort by value except in one place: with the extreme so far a float
// whose int copy was cut toward the middle (-2.5 held as -2 when looking for
// the largest), an int equal to that copy does not beat it. That only matters
// while the most extreme value left is a whole number t on the near side of
// 0 (t <= 0 for the largest, t >= 0 for the smallest): then the members within
// one of t (the band) decide among themselves, and the first of them in the
// list wins if it is an int or exactly t, else the most extreme float of
// the band.
inline long extreme_rounds(const t_atom* a, long n, long want, int sign, bool positive_only, RoundScratch s,
                           t_atom* found)
{
    auto key = [a, sign](long k) { return sign * value(a[k]); };
    long m = 0;
    for (long k = 0; k < n; k++) {
        if (!lw::isnum(a[k]))
            continue;
        double v = key(k);
        if (std::isnan(v) || !(v > -2147483647.0))
            continue;
        if (positive_only && !(value(a[k]) > 0))
            continue;
        s.order[m++] = lw::along((t_atom_long)k);
    }
    std::sort(s.order, s.order + m, [&key](const t_atom& x, const t_atom& y) {
        double kx = key(x.a_w.w_long), ky = key(y.a_w.w_long);
        return kx > ky || (kx == ky && x.a_w.w_long < y.a_w.w_long);
    });
    long got = 0;
    auto pick = [&](long k) {
        found[got++] = lw::along((t_atom_long)k);
        s.taken[k] = lw::along(1);
    };
    long p = 0;
    while (got < want && p < m) {
        double t = key(s.order[p].a_w.w_long);
        if (!(t <= 0 && t == std::floor(t))) {
            pick(s.order[p++].a_w.w_long);
            continue;
        }
        long q = p;
        long atop = 0; // members of the band worth exactly t
        while (q < m && key(s.order[q].a_w.w_long) > t - 1) {
            atop += key(s.order[q].a_w.w_long) == t;
            q++;
        }
        long nb = q - p;
        for (long r = 0; r < nb; r++) {
            s.byplace[r] = s.order[p + r];
            s.taken[s.order[p + r].a_w.w_long] = lw::along(0);
        }
        sort_ints(s.byplace, nb);
        long bp = 0, fp = p;
        while (got < want && atop > 0) {
            while (s.taken[s.byplace[bp].a_w.w_long].a_w.w_long)
                bp++;
            long first = s.byplace[bp].a_w.w_long;
            long w = first;
            if (!isint(a[first]) && key(first) != t) {
                while (s.taken[s.order[fp].a_w.w_long].a_w.w_long || !isfloat(a[s.order[fp].a_w.w_long]))
                    fp++;
                w = s.order[fp].a_w.w_long;
            }
            atop -= key(w) == t;
            pick(w);
        }
        for (long r = p; r < q && got < want; r++)
            if (!s.taken[s.order[r].a_w.w_long].a_w.w_long)
                pick(s.order[r].a_w.w_long);
        p = q;
    }
    return got;
}

} // namespace rank

namespace rank {

// --- the order of qorder ----------------------------------------------------------

// Names byte by byte as signed 8-bit values over at most 32 characters, a-z
// folded to upper case unless `cs`; a name that ends first comes first. Of
// two names that agree over 32 characters, one of exactly 32 comes before a
// longer one (the longer moves back behind it); two longer ones are equal, so
// that sorting them is stable and ends.
inline int name_cmp(const char* p, const char* q, bool cs)
{
    for (int k = 0; k < 32; k++) {
        int a = (signed char)p[k], b = (signed char)q[k];
        if (a == 0 || b == 0)
            return (a != 0) - (b != 0);
        if (!cs) {
            a -= a >= 'a' && a <= 'z' ? 'a' - 'A' : 0;
            b -= b >= 'a' && b <= 'z' ? 'a' - 'A' : 0;
        }
        if (a != b)
            return a < b ? -1 : 1;
    }
    bool plong = p[32] != 0, qlong = q[32] != 0;
    return plong == qlong ? 0 : plong ? 1 : -1;
}

// Numbers before symbols; two ints as ints, an int against a float as two
// 32-bit floats.
inline int order_cmp(const t_atom& x, const t_atom& y, bool cs)
{
    bool sx = x.a_type == A_SYM, sy = y.a_type == A_SYM;
    if (sx || sy) {
        if (!sx || !sy)
            return sx ? 1 : -1;
        return name_cmp(atom_getsym(&x)->s_name, atom_getsym(&y)->s_name, cs);
    }
    if (isint(x) && isint(y))
        return (x.a_w.w_long > y.a_w.w_long) - (x.a_w.w_long < y.a_w.w_long);
    float a = (float)atom_getfloat(&x), b = (float)atom_getfloat(&y);
    return (a > b) - (a < b);
}

// The order order_cmp defines is the one a stable bubble sort (passes from
// the end toward the front, swapping neighbours when the later is less) makes
// of it. Where "neither is less" is not transitive a plain sort would not
// find it, so each member also gets its place in the bubble sort's result:
//
// - NaN is level with every number, so no number ever passes it: the numbers
//   between two NaNs sort among themselves and the NaNs keep their places
//   among the numbers. The group is 2k for the numbers after k NaNs, 2k+1
//   for NaN number k, and after all of them the symbols.
// - Beyond 2^24 several ints round to one 32-bit float (their class); a float
//   of that value is level with each of them, so none of them passes it: the
//   ints of a class sort among themselves between the class's floats. The run
//   is 2k for the ints after k floats of their class, 2k+1 for float k.
//
// Members compare by group, then (numbers) 32-bit value, run and int value,
// or (symbols) name, and last by position.
inline float image(const t_atom& a) { return (float)atom_getfloat(&a); }

inline bool order_tangled(const t_atom* a, long n)
{
    bool bigint = false, bigfloat = false;
    for (long i = 0; i < n; i++) {
        if (isint(a[i]))
            bigint = bigint || a[i].a_w.w_long > 16777216 || a[i].a_w.w_long < -16777216;
        else if (isfloat(a[i]))
            bigfloat = bigfloat || a[i].a_w.w_float >= 16777216.0f || a[i].a_w.w_float <= -16777216.0f;
    }
    return bigint && bigfloat;
}

inline void order_groups(const t_atom* a, long n, t_atom* g)
{
    t_atom_long nans = 0;
    for (long i = 0; i < n; i++) {
        if (a[i].a_type == A_SYM)
            g[i] = lw::along(2147483647);
        else if (isfloat(a[i]) && std::isnan(a[i].a_w.w_float))
            g[i] = lw::along(2 * nans++ + 1);
        else
            g[i] = lw::along(2 * nans);
    }
}

// The runs, from the members in order of group, 32-bit value and position
// (`idx` is the scratch); all 0 where nothing is tangled.
inline void order_runs(const t_atom* a, long n, const t_atom* g, t_atom* idx, t_atom* run)
{
    for (long i = 0; i < n; i++)
        run[i] = lw::along(0);
    if (!order_tangled(a, n))
        return;
    auto block = [a, g](long i, long j) {
        if (g[i].a_w.w_long != g[j].a_w.w_long)
            return g[i].a_w.w_long < g[j].a_w.w_long ? -1 : 1;
        if (a[i].a_type == A_SYM)
            return 0;
        float u = image(a[i]), v = image(a[j]);
        return (u > v) - (u < v);
    };
    sort_positions(idx, n, [&block](long i, long j) {
        int c = block(i, j);
        return c < 0 || (c == 0 && i < j);
    });
    for (long r = 0; r < n;) {
        long e = r;
        t_atom_long floats = 0;
        for (; e < n && block(idx[r].a_w.w_long, idx[e].a_w.w_long) == 0; e++) {
            long k = idx[e].a_w.w_long;
            run[k] = lw::along(isfloat(a[k]) ? 2 * floats++ + 1 : 2 * floats);
        }
        r = e;
    }
}

// Strict and total: the sorted positions are the bubble sort's result.
inline bool order_less(const t_atom* a, const t_atom* g, const t_atom* run, bool cs, long i, long j)
{
    if (g[i].a_w.w_long != g[j].a_w.w_long)
        return g[i].a_w.w_long < g[j].a_w.w_long;
    int c = 0;
    if (a[i].a_type == A_SYM)
        c = name_cmp(atom_getsym(&a[i])->s_name, atom_getsym(&a[j])->s_name, cs);
    else if (image(a[i]) != image(a[j]))
        c = image(a[i]) < image(a[j]) ? -1 : 1;
    else if (run[i].a_w.w_long != run[j].a_w.w_long)
        c = run[i].a_w.w_long < run[j].a_w.w_long ? -1 : 1;
    else if (isint(a[i]) && isint(a[j]))
        c = (a[i].a_w.w_long > a[j].a_w.w_long) - (a[i].a_w.w_long < a[j].a_w.w_long);
    return c < 0 || (c == 0 && i < j);
}

} // namespace rank
