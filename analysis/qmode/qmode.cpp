// qmode: the most common member of a list or message and how often it occurs.
#include "../rank.h"

namespace {

struct t_qmode {
    lw::Box box;
    lw::Buffer work;  // a message as one list
    lw::Buffer order; // positions sorted by 4-byte value
    t_atom result;    // the last most common member
    t_atom_long hasresult;
    void* itemout;  // left
    void* countout; // right
};

bool create(t_qmode* x, lw::Args&)
{
    x->hasresult = 0;
    x->result = lw::along(0);
    return true;
}

// Members count as alike by their 4-byte value, whatever their type; the
// member that comes first among those with the highest count wins. Sorted by
// value (then position) every group is one run, led by its first member.
void analyse(t_qmode* x, const t_atom* a, long n)
{
    if (n == 0)
        return;
    t_atom* o = x->order.atoms;
    rank::sort_positions(o, n, [a](long i, long j) {
        uint32_t u = rank::raw(a[i]), v = rank::raw(a[j]);
        return u < v || (u == v && i < j);
    });
    long best = 0, bestcount = 0;
    for (long r = 0; r < n;) {
        long first = o[r].a_w.w_long, e = r + 1;
        while (e < n && rank::raw(a[o[e].a_w.w_long]) == rank::raw(a[first]))
            e++;
        if (e - r > bestcount || (e - r == bestcount && first < best)) {
            bestcount = e - r;
            best = first;
        }
        r = e;
    }
    x->result = a[best];
    x->hasresult = 1;
    outlet_int(x->countout, (t_atom_long)bestcount);
    lw::out_atom(x->itemout, x->result);
}

void in_list(t_qmode* x, t_symbol*, long argc, t_atom* argv) { analyse(x, argv, lw::fit(argc, x->box.maxlistsize)); }

void in_anything(t_qmode* x, t_symbol* s, long argc, t_atom* argv)
{
    x->work.count = lw::message_copy(x->work.atoms, x->box.maxlistsize, s, argc, argv);
    analyse(x, x->work.atoms, x->work.count);
}

void in_int(t_qmode* x, t_atom_long n) { outlet_int(x->itemout, n); }
void in_float(t_qmode* x, double f) { outlet_float(x->itemout, f); }

void bang(t_qmode* x)
{
    if (x->hasresult)
        lw::out_atom(x->itemout, x->result);
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qmode> c("qmode", "Finds the most common member of a list and how often it occurs.");
    c.inlet("Report most common item ", "A list or message to count; a number is passed straight out.");
    c.outlet(&t_qmode::itemout, "most common item", lw::OutletKind::Any,
             "The most common member (the first of equally common ones).");
    c.outlet(&t_qmode::countout, "Number of occurances", lw::OutletKind::Any, "How often it occurs.");
    c.listsize();
    c.buffer(&t_qmode::work, lw::along(0));
    c.buffer(&t_qmode::order, lw::along(0));
    c.create(create);
    c.inputs(in_int, in_float, in_list, "A list is counted; an int or float goes straight out the left outlet.");
    c.message("anything", in_anything, "Counts the message, its selector as the first member.");
    c.message("bang", bang, "Sends the last most common member again.");
    return c.finish();
}
