// qnonzero: truth tests of a location, in a stored list of truth values or in
// an incoming list.
#include "../probe.h"

namespace {

struct t_qnonzero {
    lw::Box box;
    lw::Buffer truth; // int 1 or 0, 0 beyond the count
    lw::Buffer out;
    t_atom_long location; // the index tested in incoming lists
    t_atom_long current;  // the index last tested by an int, advanced by "bang"
    void* nonzero;        // left
    void* untrue;         // right
};

bool nonzero(const t_atom& a)
{
    return (a.a_type == A_LONG && a.a_w.w_long != 0) || (a.a_type == A_FLOAT && a.a_w.w_float != 0.0f);
}

t_atom truth_atom(const t_atom& a) { return lw::along(nonzero(a) ? 1 : 0); }

void set_truth(t_qnonzero* x, long argc, const t_atom* argv)
{
    lw::buffer_setlist_as(x->truth, x->box.maxlistsize, lw::along(0), argc, argv, truth_atom);
}

t_atom_long clip_location(t_qnonzero* x, t_atom_long v)
{
    if (v < 0)
        return 0;
    return v > x->box.maxlistsize ? x->box.maxlistsize : v;
}

bool is_true(t_qnonzero* x, t_atom_long i) { return x->truth.atoms[i].a_w.w_long == 1; }

void test_index(t_qnonzero* x, t_atom_long i)
{
    x->current = i;
    if (i < 0 || i >= x->box.maxlistsize)
        return;
    if (is_true(x, i))
        outlet_bang(x->nonzero);
    else
        outlet_int(x->untrue, i);
}

void in_int(t_qnonzero* x, t_atom_long n) { test_index(x, n); }

void in_float(t_qnonzero* x, double f) { in_int(x, lw::trunc_long(f)); }

// A list too short to reach the location is untrue.
void in_list(t_qnonzero* x, t_symbol*, long argc, t_atom* argv)
{
    t_atom_long n = lw::fit(argc, x->box.maxlistsize);
    t_atom_long loc = x->location;
    if (loc < n && argv[loc].a_type == A_LONG && argv[loc].a_w.w_long == 1) {
        outlet_bang(x->nonzero);
        return;
    }
    lw::buffer_copy(x->out, x->box.maxlistsize, n, argv);
    outlet_list(x->untrue, nullptr, x->out.count, x->out.atoms);
}

// The right inlet: a number is the location tested in incoming lists (a float
// truncated), a list the truth values.
void set_location(t_qnonzero* x, long, double v) { x->location = clip_location(x, lw::trunc_long(v)); }
void store_truth(t_qnonzero* x, long, long argc, t_atom* argv) { set_truth(x, argc, argv); }

// Steps on, back to 0 at the end of the truth list; a location left outside
// the list by an int also starts again at 0.
void step(t_qnonzero* x)
{
    int64_t next = (int64_t)x->current + 1;
    if (next < 0 || next >= x->truth.count)
        next = 0;
    x->current = (t_atom_long)next;
    if (x->current < x->box.maxlistsize && is_true(x, x->current))
        outlet_bang(x->nonzero);
}

void clear(t_qnonzero* x)
{
    for (t_atom_long i = 0; i < x->box.maxlistsize; i++)
        x->truth.atoms[i] = lw::along(0);
}

bool create(t_qnonzero* x, lw::Args& a)
{
    x->location = 0;
    x->current = 0;
    if (a.argc == 1) {
        x->location = clip_location(x, atom_getlong(&a.argv[0]));
        x->truth.count = a.size > 0 ? 1 : 0;
    } else if (a.argc > 1)
        set_truth(x, a.argc, a.argv);
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qnonzero> c("qnonzero", "Tests a location for truth, in a stored list of truth values or in an "
                                         "incoming list.");
    probe::Family<t_qnonzero> f(c, &t_qnonzero::truth, lw::along(0));
    f.probe_inlet("Location to test", "An index tested in the stored truth list, or a list tested at the location.");
    f.store_numbers("List to Store", set_location, store_truth,
                 "A number: the location tested in incoming lists; a list: the truth values (nonzero is 1).");
    c.outlet(&t_qnonzero::nonzero, "bang if non zero");
    c.outlet(&t_qnonzero::untrue, "Input if untrue");
    c.arg("location or list", "one number: the location; several: the truth values");
    c.listsize();
    c.buffer(&t_qnonzero::out, lw::along(0));
    c.create(create);
    f.inputs(in_int, in_float, in_list, "Tests the index in the truth list, or the list at the location.");
    f.bang(step, "Steps to the next index of the truth list and tests it.");
    c.message("clear", clear, "Sets every truth value to 0.", lw::at_every_inlet);
    return c.finish();
}
