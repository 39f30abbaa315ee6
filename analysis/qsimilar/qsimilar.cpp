// qsimilar: how many positions of the input match the stored list, and how
// the two lengths compare, both as fractions.
#include "../probe.h"

namespace {

struct t_qsimilar {
    lw::Box box;
    lw::Buffer stored; // floats and wildcard symbols, 0.0 beyond the count
    lw::Buffer last;
    void* fuzzy;  // left
    void* length; // right
};

t_atom stored_atom(const t_atom& a)
{
    if (a.a_type == A_SYM) {
        t_atom w; // a wildcard: any symbol matches, so its value is not kept
        w.a_type = A_SYM;
        w.a_w.w_sym = 0;
        return w;
    }
    return lw::afloat(atom_getfloat(&a));
}

void store_list(t_qsimilar* x, long argc, const t_atom* argv)
{
    lw::buffer_setlist_as(x->stored, x->box.maxlistsize, lw::afloat(0), argc, argv, stored_atom);
}

// One value changes only the first member.
void store_value(t_qsimilar* x, double f)
{
    if (x->box.maxlistsize < 1)
        return;
    x->stored.atoms[0] = lw::afloat(f);
    x->stored.count = 1;
}

bool member_matches(const t_atom& in, const t_atom& st)
{
    if (in.a_type == A_SYM || st.a_type == A_SYM)
        return true;
    if (st.a_type == A_FLOAT) {
        if (in.a_type == A_LONG)
            return (double)in.a_w.w_long == (double)st.a_w.w_float;
        return in.a_type == A_FLOAT && in.a_w.w_float == st.a_w.w_float;
    }
    return false;
}

double ratio(t_atom_long a, t_atom_long b) { return (double)a / (double)b; }

// Both fractions are worked out before either is sent, so that whatever the
// first output sets off cannot change the buffers under the scoring. An empty
// input scores 0, and so do two empty lengths, rather than dividing by zero.
void test_list(t_qsimilar* x, long argc, t_atom* argv)
{
    t_atom_long n = lw::fit(argc, x->box.maxlistsize);
    t_atom_long m = x->stored.count;
    double length = m < n ? ratio(m, n) : m > 0 ? ratio(n, m) : 0.0;
    lw::buffer_copy(x->last, x->box.maxlistsize, n, argv);
    const t_atom* in = x->last.atoms;
    t_atom_long hits = 0;
    for (t_atom_long i = 0; i < n; i++)
        if (member_matches(in[i], x->stored.atoms[i]))
            hits++;
    outlet_float(x->length, length);
    outlet_float(x->fuzzy, n > 0 ? ratio(hits, n) : 0.0);
}

// A single value against the first stored member, both fractions counted
// over the stored length (nothing stored gives 0).
void test_value(t_qsimilar* x, const t_atom& a)
{
    lw::buffer_copy(x->last, x->box.maxlistsize, 1, &a);
    t_atom_long m = x->stored.count;
    double share = m > 0 ? ratio(1, m) : 0.0;
    const t_atom& st = x->stored.atoms[0];
    bool hit;
    if (st.a_type == A_SYM)
        hit = true;
    else if (st.a_type == A_FLOAT)
        hit = (float)atom_getfloat(&a) == st.a_w.w_float;
    else if (st.a_type == A_LONG && a.a_type == A_FLOAT)
        hit = (double)st.a_w.w_long == std::trunc((double)a.a_w.w_float);
    else
        hit = st.a_type == A_LONG && a.a_type == A_LONG && st.a_w.w_long == a.a_w.w_long;
    outlet_float(x->length, share);
    outlet_float(x->fuzzy, hit ? share : 0.0);
}

void in_int(t_qsimilar* x, t_atom_long n) { test_value(x, lw::along(n)); }
void in_float(t_qsimilar* x, double f) { test_value(x, lw::afloat(f)); }
void in_list(t_qsimilar* x, t_symbol*, long argc, t_atom* argv) { test_list(x, argc, argv); }

// The right inlet: a number replaces the first stored member, a list the list.
void store_atom(t_qsimilar* x, long, const t_atom& a) { store_value(x, atom_getfloat(&a)); }
void store(t_qsimilar* x, long, long argc, t_atom* argv) { store_list(x, argc, argv); }

// A single remembered number is tested as a value, anything else as a list.
void again(t_qsimilar* x)
{
    const lw::Buffer& l = x->last;
    if (l.count == 0)
        return;
    if (l.count == 1 && lw::isnum(l.atoms[0]))
        test_value(x, l.atoms[0]);
    else
        test_list(x, l.count, l.atoms);
}


bool create(t_qsimilar* x, lw::Args& a)
{
    // without arguments the one stored member is 0.0
    if (a.argc == 0)
        lw::buffer_setall(x->stored, a.size, lw::afloat(0));
    else
        store_list(x, a.argc, a.argv);
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qsimilar> c("qsimilar", "Measures how many positions of the input match a stored list, and how "
                                         "the two lengths compare, both as fractions.");
    probe::Family<t_qsimilar> f(c, &t_qsimilar::stored, lw::afloat(0));
    f.last(&t_qsimilar::last);
    c.create(create);
    f.probe_inlet("List to test", "A number or list compared with the stored list.");
    f.store_with("List to store", store_atom, store,
                 "A list stored as floats (symbols match anything); a number replaces the first member.");
    c.outlet(&t_qsimilar::fuzzy, "Fuzzy equality of lists");
    c.outlet(&t_qsimilar::length, "length comparison");
    c.arg("list", "the stored list; none is the single float 0.0");
    c.listsize();
    f.inputs(in_int, in_float, in_list, "Sends the length comparison, then the share of matching positions.");
    f.bang(again, "Tests the last input again.");
    f.clear("Sets every stored member to 0.0.");
    return c.finish();
}
