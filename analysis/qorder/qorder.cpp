// qorder: a list or message sorted, numbers before symbols.
#include "../rank.h"

namespace {

struct t_qorder {
    lw::Box box;
    lw::Buffer sorted; // the last result
    lw::Buffer work;   // a message as one list
    lw::Buffer order;  // positions in sorted order
    lw::Buffer groups; // each member's group and run: see rank::order_less
    lw::Buffer runs;
    t_atom_long casesensitive;
    void* out;
};

bool create(t_qorder* x, lw::Args& a)
{
    // Any nonzero int keeps upper and lower case apart when names are compared; 0 folds a-z.
    x->casesensitive = a.argc > 0 ? atom_getlong(&a.argv[0]) : 0;
    // With nothing sorted yet, a bang sends a result of no members.
    x->sorted.count = 0;
    return true;
}

void send(t_qorder* x) { lw::out_message(x->out, x->sorted.count, x->sorted.atoms); }

// The positions sorted in a buffer, then the members gathered in that order.
void sort(t_qorder* x, const t_atom* a, long n)
{
    bool cs = x->casesensitive != 0;
    t_atom *o = x->order.atoms, *g = x->groups.atoms, *run = x->runs.atoms;
    // Groups come first because the runs and the final comparison both read them: the list 3 NaN 1
    // a gets groups 0, 1, 2 and the symbol group, so it comes out unchanged, since 1 never passes
    // the NaN.
    rank::order_groups(a, n, g);
    // The runs borrow the order buffer as scratch, so this step must come before sort_positions
    // refills it.
    rank::order_runs(a, n, g, o, run);
    rank::sort_positions(o, n, [a, g, run, cs](long i, long j) { return rank::order_less(a, g, run, cs, i, j); });
    // Each member is copied, in sorted order, from the input into the sorted buffer; the input may
    // be the work buffer.
    for (long k = 0; k < n; k++)
        x->sorted.atoms[k] = a[o[k].a_w.w_long];
    x->sorted.count = n;
    send(x);
}

void in_list(t_qorder* x, t_symbol*, long argc, t_atom* argv) { sort(x, argv, lw::fit(argc, x->box.maxlistsize)); }

// A message without arguments goes out as it came.
void in_anything(t_qorder* x, t_symbol* s, long argc, t_atom* argv)
{
    // A bare selector leaves the stored result alone, so a later bang still repeats the previous
    // sort.
    if (argc == 0) {
        outlet_anything(x->out, s, 0, nullptr);
        return;
    }
    // The selector becomes a symbol member and sorts with the arguments, so the message c with b 2
    // a comes out as 2, a, b, c.
    x->work.count = lw::message_copy(x->work.atoms, x->box.maxlistsize, s, argc, argv);
    sort(x, x->work.atoms, x->work.count);
}

// A single number takes the same path as a list, so it is stored and repeated by bang.
void single(t_qorder* x, const t_atom& a) { sort(x, &a, lw::fit(1, x->box.maxlistsize)); }
void in_int(t_qorder* x, t_atom_long n) { single(x, lw::along(n)); }
void in_float(t_qorder* x, double f) { single(x, lw::afloat(f)); }
void bang(t_qorder* x) { send(x); }

void casesensitive(t_qorder* x, t_symbol*, long argc, t_atom* argv)
{
    // Unlike the creation argument, which defaults to 0, this message with no argument turns case
    // sensitivity on.
    x->casesensitive = argc > 0 ? atom_getlong(&argv[0]) : 1;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qorder> c("qorder", "Sorts a list or message: numbers by value, then symbols by name.");
    c.inlet("List to be sorted", "A list or message to sort.");
    c.outlet(&t_qorder::out, "Sorted list", lw::OutletKind::Any,
             "The sorted members; led by a symbol, a message with that selector.");
    c.arg("casesensitive", "nonzero: names sort with upper and lower case apart (default 0: a-z folded)");
    c.listsize();
    c.buffer(&t_qorder::sorted, lw::along(0));
    c.buffer(&t_qorder::work, lw::along(0));
    c.buffer(&t_qorder::order, lw::along(0));
    c.buffer(&t_qorder::groups, lw::along(0));
    c.buffer(&t_qorder::runs, lw::along(0));
    c.create(create);
    c.inputs(in_int, in_float, in_list, "Sorts the list; a number is a result of one.");
    c.message("anything", in_anything, "Sorts the selector with the arguments; a bare selector goes out as it is.");
    c.message("bang", bang, "Sends the last result again.");
    c.message("casesensitive", casesensitive, "Sets case-sensitive names: the int given, or 1 without one.");
    return c.finish();
}
