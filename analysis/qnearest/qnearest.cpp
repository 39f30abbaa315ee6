// qnearest: the member of a stored list closest to a value, for one value or
// for every member of a list.
#include "../probe.h"
#include "../rank.h"

#include <cmath>

namespace {

struct t_qnearest {
    lw::Box box;
    lw::Buffer stored;
    lw::Buffer last;
    lw::Buffer order;     // positions of the stored numbers by value, then position; count: how many
    lw::Buffer mins;      // the least position over each node of a tree on `order`
    lw::Buffer positions; // the answers to a list
    lw::Buffer values;
    void* positionout; // left
    void* valueout;    // right
};

using Family = probe::Family<t_qnearest>;

double stored_value(t_qnearest* x, long i) { return rank::value(x->stored.atoms[x->order.atoms[i].a_w.w_long]); }

// Node k of the tree over order[0..m-1]: leaves m..2m-1, inner nodes 1..m-1.
t_atom_long node(t_qnearest* x, long k)
{
    long m = x->order.count;
    return k >= m ? x->order.atoms[k - m].a_w.w_long : x->mins.atoms[k].a_w.w_long;
}

// Sorts the stored numbers (NaN is never nearest) and builds the tree; runs
// whenever the stored list changes.
void index(t_qnearest* x)
{
    const t_atom* a = x->stored.atoms;
    t_atom* o = x->order.atoms;
    long m = 0;
    for (long i = 0; i < x->stored.count; i++)
        if (lw::isnum(a[i]) && !std::isnan(rank::value(a[i])))
            o[m++] = lw::along((t_atom_long)i);
    std::sort(o, o + m, [a](const t_atom& p, const t_atom& q) {
        double u = rank::value(a[p.a_w.w_long]), v = rank::value(a[q.a_w.w_long]);
        return u < v || (u == v && p.a_w.w_long < q.a_w.w_long);
    });
    x->order.count = m;
    for (long k = m - 1; k >= 1; k--)
        x->mins.atoms[k] = lw::along(std::min(node(x, 2 * k), node(x, 2 * k + 1)));
}

// The least position among order[l..r].
t_atom_long least(t_qnearest* x, long l, long r)
{
    long m = x->order.count;
    t_atom_long best = node(x, l + m);
    for (l += m, r += m + 1; l < r; l >>= 1, r >>= 1) {
        if (l & 1)
            best = std::min(best, node(x, l++));
        if (r & 1)
            best = std::min(best, node(x, --r));
    }
    return best;
}

// The first stored position whose distance |member - v| is the least, if
// that is below 1e9; else 0. The distance (rounded as a double) grows away
// from v on both sides, so the members at the least distance are one run of
// the sorted order around v, and the answer is the least position in it.
t_atom_long nearest(t_qnearest* x, double v)
{
    long m = x->order.count;
    if (m == 0)
        return 0;
    auto dist = [x, v](long i) { return std::fabs(stored_value(x, i) - v); };
    long lo = 0, hi = m; // p: the first member not below v
    while (lo < hi) {
        long mid = lo + (hi - lo) / 2;
        if (stored_value(x, mid) < v)
            lo = mid + 1;
        else
            hi = mid;
    }
    long p = lo;
    double best = 1e9;
    if (p > 0 && dist(p - 1) < best)
        best = dist(p - 1);
    if (p < m && dist(p) < best)
        best = dist(p);
    if (!(best < 1e9))
        return 0;
    long l = p, r = p - 1;
    if (p > 0 && dist(p - 1) == best) {
        long a = 0, b = p - 1; // the first at the least distance
        while (a < b) {
            long mid = a + (b - a) / 2;
            if (dist(mid) <= best)
                b = mid;
            else
                a = mid + 1;
        }
        l = a;
    }
    if (p < m && dist(p) == best) {
        long a = p, b = m - 1; // the last at the least distance
        while (a < b) {
            long mid = b - (b - a) / 2;
            if (dist(mid) <= best)
                a = mid;
            else
                b = mid - 1;
        }
        r = a;
    }
    return least(x, l, r);
}

// The stored member at a position; an empty stored list reads int 0.
t_atom member(t_qnearest* x, t_atom_long pos) { return x->stored.count > 0 ? x->stored.atoms[pos] : lw::along(0); }

void single(t_qnearest* x, const t_atom& a, double v)
{
    Family::remember(x, 1, &a);
    t_atom_long pos = nearest(x, v);
    lw::out_atom(x->valueout, member(x, pos));
    outlet_int(x->positionout, pos);
}

void in_int(t_qnearest* x, t_atom_long n) { single(x, lw::along(n), (double)n); }
void in_float(t_qnearest* x, double f) { single(x, lw::afloat(f), f); }

// A symbol has no nearest member: position 0.
void in_list(t_qnearest* x, t_symbol*, long argc, t_atom* argv)
{
    Family::remember(x, argc, argv);
    const t_atom* a = x->last.atoms;
    long n = x->last.count;
    for (long i = 0; i < n; i++) {
        t_atom_long pos = lw::isnum(a[i]) ? nearest(x, rank::value(a[i])) : 0;
        x->positions.atoms[i] = lw::along(pos);
        x->values.atoms[i] = member(x, pos);
    }
    outlet_list(x->valueout, nullptr, n, x->values.atoms);
    outlet_list(x->positionout, nullptr, n, x->positions.atoms);
}

void store_one(t_qnearest* x, long, const t_atom& a)
{
    lw::buffer_copy(x->stored, x->box.maxlistsize, 1, &a);
    index(x);
}

void store_list(t_qnearest* x, long, long argc, t_atom* argv)
{
    lw::buffer_copy(x->stored, x->box.maxlistsize, argc, argv);
    index(x);
}

bool create(t_qnearest* x, lw::Args& a)
{
    if (a.argc == 0)
        x->stored.count = 0;
    index(x);
    return true;
}

void resized(t_qnearest* x, t_atom_long, t_atom_long) { index(x); }

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qnearest> c("qnearest", "Finds the member of a stored list closest to a value or to each member of a list.");
    Family f(c, &t_qnearest::stored, lw::along(0), true);
    f.probe_inlet("Value to search for", "A number, or a list whose every member is looked for.");
    f.store_with("Store List", store_one, store_list, "The list searched (a number is a list of one).");
    c.outlet(&t_qnearest::positionout, "Position of closest value", lw::OutletKind::Any,
             "The position of the closest stored member (a list for a list).");
    c.outlet(&t_qnearest::valueout, "Closest Value", lw::OutletKind::Any,
             "The closest stored member (a list for a list).");
    c.arg("list", "the stored list; none is empty");
    c.listsize();
    f.last(&t_qnearest::last);
    c.buffer(&t_qnearest::order, lw::along(0));
    c.buffer(&t_qnearest::mins, lw::along(0));
    c.buffer(&t_qnearest::positions, lw::along(0));
    c.buffer(&t_qnearest::values, lw::along(0));
    c.create(create);
    c.resized(resized);
    f.inputs(in_int, in_float, in_list,
             "A number: its closest stored member and position. A list: the closest to each member, as lists.");
    f.bang(nullptr, "Looks again for the last input.");
    return c.finish();
}
