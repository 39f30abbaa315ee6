// qcheck: each member of the input compared with the member at the same place
// of a stored list by one relational operator, 1 or 0 per member.
#include "object.h"

namespace {

// Enumerator values are the indices of kOpNames, so the index find_op returns is stored directly
// as the operator.
enum Op : t_atom_long { EQ, GT, LT, GE, LE, NE };
constexpr const char* kOpNames[] = {"==", ">", "<", ">=", "<=", "!="};

struct t_qcheck {
    lw::Box box;
    // Holds an Op value; create sets EQ before any argument is read.
    t_atom_long op;
    lw::Buffer stored; // compared against
    lw::Buffer out;    // results
    lw::Buffer last;   // the last input
    void* outlet;
};

t_atom fill() { return lw::along(0); }

// Compares interned symbols by pointer; an unknown name gives -1, and the callers then leave the
// operator unchanged.
t_atom_long find_op(t_symbol* s)
{
    for (t_atom_long k = 0; k < 6; k++)
        if (s == gensym(kOpNames[k]))
            return k;
    return -1;
}

// EQ and any value outside the enum fall to the default, equality.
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

// A symbol on either side always gives 1; ints and floats compare in their own type, and a mixed
// pair truncates the float first: 3 against 3.7 with == compares 3 with 3 and gives 1. Any other
// atom type gives -1.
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

// The input is saved in last before the loop so bang can repeat it; stored is filled to
// maxlistsize, so every index below the capped count is valid. One result goes out as a single
// number, any other count as a list.
void test_list(t_qcheck* x, long argc, t_atom* argv)
{
    lw::buffer_copy(x->last, x->box.maxlistsize, argc, argv);
    t_atom_long n = x->last.count;
    for (t_atom_long i = 0; i < n; i++)
        atom_setlong(&x->out.atoms[i], test(x->last.atoms[i], x->stored.atoms[i], x->op));
    x->out.count = n;
    lw::out_numeric(x->outlet, n, x->out.atoms);
}

void number(t_qcheck* x, const t_atom& a)
{
    // with no room at all the stored list reads as its fill
    const t_atom against = x->box.maxlistsize > 0 ? x->stored.atoms[0] : fill();
    // The result goes out before the number is remembered, so a bang at the left inlet later
    // repeats it as a one-member list.
    outlet_int(x->outlet, test(a, against, x->op));
    lw::buffer_copy(x->last, x->box.maxlistsize, 1, &a);
}

void in_int(t_qcheck* x, t_atom_long n) { number(x, lw::along(n)); }
void in_float(t_qcheck* x, double f) { number(x, lw::afloat(f)); }

void in_list(t_qcheck* x, t_symbol*, long argc, t_atom* argv) { test_list(x, argc, argv); }

void bang(t_qcheck* x)
{
    // test_list gets last's own atoms; buffer_copy skips the copy when source and destination are
    // the same block.
    if (lw::inlet(x) == 0 && x->last.count > 0)
        test_list(x, x->last.count, x->last.atoms);
}

// An operator, then the list to compare against: two or more members as a
// list, a single one for every member.
void configure(t_qcheck* x, long argc, t_atom* argv)
{
    if (argc > 0)
        lw::buffer_setargs(x->stored, x->box.maxlistsize, fill(), argc, argv);
}

// An unknown selector still passes its arguments on, so they replace the stored list while the
// operator stays; > 5 sets GT and makes every stored member 5.
void anything(t_qcheck* x, t_symbol* s, long argc, t_atom* argv)
{
    t_atom_long op = find_op(s);
    if (op >= 0)
        x->op = op;
    configure(x, argc, argv);
}

bool create(t_qcheck* x, lw::Args& a)
{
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
    // With no remaining arguments every stored member is the fill 0; one argument fills every
    // member; more are copied and followed by 0s.
    lw::buffer_setargs(x->stored, x->box.maxlistsize, fill(), n, v);
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qcheck> c("qcheck", "Compares each member of the input with the member at the same place of a "
                                     "stored list by one relational operator, 1 or 0 per member.");
    c.inlet("Data to test", "A number or list tested; 1 or 0 per member goes out.");
    c.store_inlet("Data to test against", &t_qcheck::stored, true,
                  "The list compared against: a number fills every member, a list is followed by 0s.");
    c.outlet(&t_qcheck::outlet, "result of test");
    c.arg("operator list", "==, >, <, >=, <= or != (== when left out), then the list compared against");
    c.listsize();
    c.buffer(&t_qcheck::out, lw::along(0));
    c.buffer(&t_qcheck::stored, fill());
    c.buffer(&t_qcheck::last, lw::along(0));
    c.create(create);
    c.inputs(in_int, in_float, in_list, "Compares the number with the first stored member, or the list member by "
                                        "member (symbols always pass).");
    c.message("bang", bang, "Tests the last input again.", lw::at_every_inlet);
    c.message("anything", anything, "An operator (==, >, <, >=, <=, !=), then optionally the list compared against.",
              lw::at_every_inlet);
    return c.finish();
}
