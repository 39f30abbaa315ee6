// qcheck: each member of the input compared with the member at the same place
// of a stored list by one relational operator, 1 or 0 per member.
#include "lw.h"

namespace {

enum Op : t_atom_long { EQ, GT, LT, GE, LE, NE };
constexpr const char* kOpNames[] = {"==", ">", "<", ">=", "<=", "!="};

struct t_qcheck {
    t_object ob;
    void* proxy;
    t_atom_long inletnum;
    t_atom_long op;
    lw::ListCore core; // stored: compared against; out: results; last: last input
    void* outlet;
};

t_class* cls = nullptr;

t_atom fill() { return lw::along(0); }

t_atom_long find_op(t_symbol* s)
{
    for (t_atom_long k = 0; k < 6; k++)
        if (s == gensym(kOpNames[k]))
            return k;
    return -1;
}

template <class T> t_atom_long compare(T a, T b, t_atom_long op)
{
    switch (op) {
    case GT:
        return a > b;
    case LT:
        return a < b;
    case GE:
        return a >= b;
    case LE:
        return a <= b;
    case NE:
        return a != b;
    default:
        return a == b;
    }
}

t_atom_long test(const t_atom& a, const t_atom& b, t_atom_long op)
{
    if (a.a_type == A_SYM || b.a_type == A_SYM)
        return 1;
    if (a.a_type == A_LONG && b.a_type == A_LONG)
        return compare(a.a_w.w_long, b.a_w.w_long, op);
    if (a.a_type == A_FLOAT && b.a_type == A_FLOAT)
        return compare((double)a.a_w.w_float, (double)b.a_w.w_float, op);
    if (a.a_type == A_LONG && b.a_type == A_FLOAT)
        return compare(a.a_w.w_long, lw::trunc_long(b.a_w.w_float), op);
    if (a.a_type == A_FLOAT && b.a_type == A_LONG)
        return compare(lw::trunc_long(a.a_w.w_float), b.a_w.w_long, op);
    return -1;
}

void test_list(t_qcheck* x, long argc, t_atom* argv)
{
    lw::ListCore& c = x->core;
    lw::core_remember(c, argc, argv);
    t_atom_long n = c.last.count;
    for (t_atom_long i = 0; i < n; i++)
        atom_setlong(&c.out.atoms[i], test(c.last.atoms[i], c.stored.atoms[i], x->op));
    c.out.count = n;
    lw::out_numeric(x->outlet, n, c.out.atoms);
}

void number(t_qcheck* x, const t_atom& a)
{
    lw::ListCore& c = x->core;
    if (lw::inlet(x)) {
        lw::buffer_setall(c.stored, c.maxlistsize, a);
        return;
    }
    // with no room at all the stored list reads as its fill
    const t_atom against = c.maxlistsize > 0 ? c.stored.atoms[0] : fill();
    outlet_int(x->outlet, test(a, against, x->op));
    lw::core_remember(c, 1, &a);
}

void in_int(t_qcheck* x, t_atom_long n) { number(x, lw::along(n)); }
void in_float(t_qcheck* x, double f) { number(x, lw::afloat(f)); }

void in_list(t_qcheck* x, t_symbol*, long argc, t_atom* argv)
{
    if (lw::inlet(x))
        lw::buffer_setlist(x->core.stored, x->core.maxlistsize, fill(), argc, argv);
    else
        test_list(x, argc, argv);
}

void bang(t_qcheck* x)
{
    if (lw::inlet(x) == 0 && x->core.last.count > 0)
        test_list(x, x->core.last.count, x->core.last.atoms);
}

// An operator, then the list to compare against: two or more members as a
// list, a single one for every member.
void configure(t_qcheck* x, long argc, t_atom* argv)
{
    if (argc > 0)
        lw::buffer_setargs(x->core.stored, x->core.maxlistsize, fill(), argc, argv);
}

void anything(t_qcheck* x, t_symbol* s, long argc, t_atom* argv)
{
    t_atom_long op = find_op(s);
    if (op >= 0)
        x->op = op;
    configure(x, argc, argv);
}

t_max_err set_size(t_qcheck* x, void*, long argc, t_atom* argv)
{
    t_atom_long n;
    if (lw::setter_size(argc, argv, &n))
        lw::core_resize(x->core, n, fill());
    return MAX_ERR_NONE;
}

void assist(t_qcheck*, void*, long kind, long index, char* s)
{
    lw::assist_common(kind, index, s, "Data to test", "Data to test against", "result of test");
}

void* make(t_symbol*, long argc, t_atom* argv)
{
    t_qcheck* x = (t_qcheck*)object_alloc(cls);
    if (!x)
        return nullptr;
    x->proxy = proxy_new(x, 1, &x->inletnum);
    x->outlet = outlet_new(x, nullptr);
    lw::Args a = lw::scan_args(argc, argv);
    lw::core_new(x->core, a.size, fill());
    x->op = EQ;
    long n = a.argc;
    t_atom* v = a.argv;
    // a leading symbol is the operator's place, recognised or not
    if (n > 0 && v[0].a_type == A_SYM) {
        t_atom_long op = find_op(atom_getsym(&v[0]));
        if (op >= 0)
            x->op = op;
        n--;
        v++;
    }
    lw::buffer_setargs(x->core.stored, x->core.maxlistsize, fill(), n, v);
    return x;
}

void destroy(t_qcheck* x)
{
    lw::core_free(x->core);
    freeobject((t_object*)x->proxy);
}

} // namespace

LW_EXT_MAIN
{
    t_class* c = lw::class_begin("qcheck", (method)make, (method)destroy, sizeof(t_qcheck));
    lw::add_inputs(c, in_int, in_float, in_list);
    class_addmethod(c, (method)bang, "bang", 0);
    class_addmethod(c, (method)anything, "anything", A_GIMME, 0);
    lw::add_assist(c, (method)assist);
    lw::add_sizeattr(c, calcoffset(t_qcheck, core.maxlistsize), (method)set_size);
    lw::class_finish(c, &cls);
    return 0;
}
