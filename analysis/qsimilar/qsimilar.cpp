// qsimilar: how many positions of the input match the stored list, and how
// the two lengths compare, both as fractions.
#include "../search.h"

namespace {

struct t_qsimilar {
    t_object ob;
    void* proxy;
    t_atom_long inletnum;
    t_atom_long maxlistsize;
    lw::Buffer stored; // floats and wildcard symbols, 0.0 beyond the count
    lw::Buffer last;
    void* fuzzy;  // left
    void* length; // right
};

t_class* cls = nullptr;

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
    lw::buffer_setlist_as(x->stored, x->maxlistsize, lw::afloat(0), argc, argv, stored_atom);
}

// One value changes only the first member.
void store_value(t_qsimilar* x, double f)
{
    if (x->maxlistsize < 1)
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
    t_atom_long n = search::fit(argc, x->maxlistsize);
    t_atom_long m = x->stored.count;
    double length = m < n ? ratio(m, n) : m > 0 ? ratio(n, m) : 0.0;
    lw::buffer_copy(x->last, x->maxlistsize, n, argv);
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
    lw::buffer_copy(x->last, x->maxlistsize, 1, &a);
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

void in_int(t_qsimilar* x, t_atom_long n)
{
    if (lw::inlet(x))
        store_value(x, (double)n);
    else
        test_value(x, lw::along(n));
}

void in_float(t_qsimilar* x, double f)
{
    if (lw::inlet(x))
        store_value(x, f);
    else
        test_value(x, lw::afloat(f));
}

void in_list(t_qsimilar* x, t_symbol*, long argc, t_atom* argv)
{
    if (lw::inlet(x))
        store_list(x, argc, argv);
    else
        test_list(x, argc, argv);
}

// A single remembered number is tested as a value, anything else as a list.
void bang(t_qsimilar* x)
{
    const lw::Buffer& l = x->last;
    if (lw::inlet(x) || l.count == 0)
        return;
    if (l.count == 1 && lw::isnum(l.atoms[0]))
        test_value(x, l.atoms[0]);
    else
        test_list(x, l.count, l.atoms);
}

void clear(t_qsimilar* x) { lw::buffer_setall(x->stored, x->maxlistsize, lw::afloat(0)); }

t_max_err set_size(t_qsimilar* x, void*, long argc, t_atom* argv)
{
    t_atom_long n;
    if (!lw::setter_size(argc, argv, &n))
        return MAX_ERR_NONE;
    lw::buffer_resize(x->stored, x->maxlistsize, n, lw::afloat(0));
    lw::buffer_resize(x->last, x->maxlistsize, n, lw::along(0));
    x->maxlistsize = n;
    return MAX_ERR_NONE;
}

void assist(t_qsimilar*, void*, long kind, long index, char* s)
{
    lw::assist_texts(kind, index, s, {"List to test", "List to store"},
                     {"Fuzzy equality of lists", "length comparison"});
}

void* make(t_symbol*, long argc, t_atom* argv)
{
    t_qsimilar* x = (t_qsimilar*)object_alloc(cls);
    if (!x)
        return nullptr;
    x->proxy = proxy_new(x, 1, &x->inletnum);
    x->length = outlet_new(x, nullptr);
    x->fuzzy = outlet_new(x, nullptr);
    lw::Args a = lw::scan_args(argc, argv);
    x->maxlistsize = a.size;
    lw::buffer_new(x->stored, a.size, lw::afloat(0));
    lw::buffer_new(x->last, a.size, lw::along(0));
    // without arguments the one stored member is 0.0
    if (a.argc == 0)
        lw::buffer_setall(x->stored, a.size, lw::afloat(0));
    else
        store_list(x, a.argc, a.argv);
    return x;
}

void destroy(t_qsimilar* x)
{
    lw::buffers_free(x->stored, x->last);
    freeobject((t_object*)x->proxy);
}

} // namespace

LW_EXT_MAIN
{
    t_class* c = lw::class_begin("qsimilar", (method)make, (method)destroy, sizeof(t_qsimilar));
    lw::add_inputs(c, in_int, in_float, in_list);
    class_addmethod(c, (method)bang, "bang", 0);
    class_addmethod(c, (method)clear, "clear", 0);
    lw::add_assist(c, (method)assist);
    lw::add_sizeattr(c, calcoffset(t_qsimilar, maxlistsize), (method)set_size);
    lw::class_finish(c, &cls);
    return 0;
}
