// qkeeptop: the highest positive list members kept in place, the others set
// to 0.
#include "../unary.h"

#include <algorithm>

namespace {

struct t_qkeeptop {
    lw::Box box;
    lw::Buffer out;
    lw::Buffer last;
    lw::Buffer order;      // positions of the members above 0, as ints
    t_atom_long keepcount; // at least 1
    void* outlet;
};

// The keep count from a number: at least 1, a float truncated.
void keep(t_qkeeptop* x, long, const t_atom& a)
{
    if (a.a_type == A_LONG)
        x->keepcount = a.a_w.w_long > 0 ? a.a_w.w_long : 1;
    else if (a.a_type == A_FLOAT)
        x->keepcount = a.a_w.w_float >= 1 ? lw::trunc_long(a.a_w.w_float) : 1;
}

void single(t_qkeeptop* x, const t_atom& a, double v)
{
    if (v > 0)
        outlet_list(x->outlet, nullptr, 1, const_cast<t_atom*>(&a));
}

void in_int(t_qkeeptop* x, t_atom_long n) { single(x, lw::along(n), (double)n); }
void in_float(t_qkeeptop* x, double f) { single(x, lw::afloat(f), f); }

// Keeping at least as many as there are members marks each non-zero number
// with 1. Otherwise the highest members above 0 (the first of equals) keep
// their place, type and value; with none above 0 nothing goes out.
void again(t_qkeeptop* x)
{
    const t_atom* in = x->last.atoms;
    t_atom* r = x->out.atoms;
    t_atom_long k = x->last.count;
    if (x->keepcount >= k) {
        for (t_atom_long i = 0; i < k; i++)
            r[i] = lw::along(lw::isnum(in[i]) && unary::num(in[i]) != 0);
    } else {
        t_atom* pos = x->order.atoms;
        t_atom_long n = 0;
        for (t_atom_long i = 0; i < k; i++) {
            r[i] = lw::along(0);
            if (lw::isnum(in[i]) && unary::num(in[i]) > 0)
                pos[n++].a_w.w_long = i;
        }
        if (n == 0)
            return;
        t_atom_long kept = n < x->keepcount ? n : x->keepcount;
        auto higher = [in](const t_atom& a, const t_atom& b) {
            double va = unary::num(in[a.a_w.w_long]), vb = unary::num(in[b.a_w.w_long]);
            return va > vb || (va == vb && a.a_w.w_long < b.a_w.w_long);
        };
        if (kept < n)
            std::nth_element(pos, pos + kept, pos + n, higher);
        for (t_atom_long j = 0; j < kept; j++)
            r[pos[j].a_w.w_long] = in[pos[j].a_w.w_long];
    }
    x->out.count = k;
    outlet_list(x->outlet, nullptr, k, r);
}

using Last = unary::LastList<t_qkeeptop, again>;

bool create(t_qkeeptop* x, lw::Args& a)
{
    x->keepcount = 1;
    if (a.argc > 0)
        keep(x, 0, a.argv[0]);
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qkeeptop> c("qkeeptop",
                            "Keeps the highest positive members of a list in place and sets the others to 0.");
    c.inlet("List to process", "A list, or a number above 0 (sent as a list of one).");
    c.call_inlet("Number of high values to keep", keep, nullptr, "How many to keep: at least 1, a float truncated.");
    c.outlet(&t_qkeeptop::outlet, "List with lower values set to 0");
    c.arg("keep", "how many to keep (default 1, at least 1)");
    c.listsize();
    c.buffer(&t_qkeeptop::out, lw::along(0));
    c.buffer(&t_qkeeptop::last, lw::along(0));
    c.buffer(&t_qkeeptop::order, lw::along(0));
    c.message("int", in_int, "Above 0: sent as a list of one; else nothing.");
    c.message("float", in_float, "Above 0: sent as a list of one; else nothing.");
    c.message("list", Last::list,
              "Keeps the highest members above 0 (the first of equals) and sets the others to 0; when as many "
              "are kept as there are members, each non-zero number becomes 1.");
    c.message("bang", Last::bang, "Processes the last list again.");
    c.create(create);
    return c.finish();
}
