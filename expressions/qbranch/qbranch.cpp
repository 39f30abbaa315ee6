// qbranch: for each member of a list of tests, the member at the same place
// of the list for true or of the list for false.
#include "object.h"

namespace {

// Four buffers bounded by box.maxlistsize; run writes results[i] from iftrue[i] or iffalse[i], so
// both result buffers need valid atoms at every index below the test count, which their fills
// provide.
struct t_qbranch {
    lw::Box box;
    lw::Buffer results;
    lw::Buffer iftrue;
    lw::Buffer iffalse;
    lw::Buffer tests;
    void* outlet;
};

t_atom truefill() { return lw::along(1); }
t_atom falsefill() { return lw::along(0); }

// Numbers pass when nonzero and every symbol passes; any other atom type fails, so 0.0 fails, -2
// passes and the symbol off passes.
bool passes(const t_atom& a)
{
    switch (a.a_type) {
    case A_LONG:
        return a.a_w.w_long != 0;
    case A_FLOAT:
        return a.a_w.w_float != 0.0f;
    case A_SYM:
        return true;
    default:
        return false;
    }
}

// Picks member by member at the same index: tests 1 0 3 with true results 1 1 1 and false results
// 0 0 0 give 1 0 1. With no tests nothing goes out.
void run(t_qbranch* x)
{
    t_atom_long n = x->tests.count;
    for (t_atom_long i = 0; i < n; i++)
        x->results.atoms[i] = passes(x->tests.atoms[i]) ? x->iftrue.atoms[i] : x->iffalse.atoms[i];
    x->results.count = n;
    lw::out_single_or_list(x->outlet, n, x->results.atoms);
}

// Inlet 1 selects the results for true; every other inlet selects the results for false.
lw::Buffer* target(t_qbranch* x, t_atom_long inlet) { return inlet == 1 ? &x->iftrue : &x->iffalse; }

// A single number replaces the whole test list, so a later bang repeats it as a one-member list.
void number(t_qbranch* x, const t_atom& a)
{
    lw::buffer_copy(x->tests, x->box.maxlistsize, 1, &a);
    run(x);
}

void in_int(t_qbranch* x, t_atom_long n) { number(x, lw::along(n)); }
void in_float(t_qbranch* x, double f) { number(x, lw::afloat(f)); }

void in_list(t_qbranch* x, t_symbol*, long argc, t_atom* argv)
{
    lw::buffer_copy(x->tests, x->box.maxlistsize, argc, argv);
    run(x);
}

// Inlets 1 and 2: a number fills the results for true or for false; a list
// changes only their first members and the rest stays.
void store_number(t_qbranch* x, long in, const t_atom& a) { lw::buffer_setall(*target(x, in), x->box.maxlistsize, a); }

void store_list(t_qbranch* x, long in, long argc, t_atom* argv)
{
    lw::Buffer& b = *target(x, in);
    // The count is put back after the copy, so a list here changes members but not the count that
    // buffer_setall left.
    t_atom_long keep = b.count;
    lw::buffer_copy(b, x->box.maxlistsize, argc, argv);
    b.count = keep;
}

void bang(t_qbranch* x)
{
    // Bang is registered at every inlet, but only the left one reruns the tests.
    if (lw::inlet(x) == 0)
        run(x);
}

// The registered fills already give 1 and 0, so missing arguments leave those.
bool create(t_qbranch* x, lw::Args& a)
{
    // with three or more arguments the first two still name the results
    if (a.argc >= 1)
        lw::buffer_setall(x->iftrue, a.size, a.argv[0]);
    if (a.argc >= 2)
        lw::buffer_setall(x->iffalse, a.size, a.argv[1]);
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qbranch> c("qbranch", "For each member of a list of tests, picks the member at the same place of "
                                       "the list for true or of the list for false.");
    c.inlet("List of tests", "A number or list of tests (nonzero numbers and symbols pass); the results go out.");
    c.call_inlet("List of results for true", store_number, store_list,
                 "The results for passing tests: a number fills them all, a list replaces the first ones.");
    c.call_inlet("List of results for false", store_number, store_list,
                 "The results for failing tests: a number fills them all, a list replaces the first ones.");
    c.outlet(&t_qbranch::outlet, "result of test");
    c.arg("true false", "the result for every passing test (1) and for every failing one (0)");
    c.listsize();
    c.buffer(&t_qbranch::results, lw::along(0));
    c.buffer(&t_qbranch::iftrue, truefill());
    c.buffer(&t_qbranch::iffalse, falsefill());
    c.buffer(&t_qbranch::tests, lw::along(0));
    c.create(create);
    c.inputs(in_int, in_float, in_list, "Runs the tests and sends the results.");
    c.message("bang", bang, "Runs the last tests again.", lw::at_every_inlet);
    return c.finish();
}
