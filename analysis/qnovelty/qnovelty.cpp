// qnovelty: input that differs from the reference goes left (and may become
// the new reference), input equal to it goes right.
#include "../probe.h"

namespace {

struct t_qnovelty {
    lw::Box box;
    lw::Buffer ref;
    lw::Buffer out;
    t_atom_long lock;
    void* differ; // left
    void* same;   // right
};

// Equal to the reference; otherwise the input becomes the reference unless
// locked.
bool is_same(t_qnovelty* x, t_atom_long n, const t_atom* argv)
{
    if (search::same_list(x->ref, n, argv))
        return true;
    if (!x->lock)
        lw::buffer_copy(x->ref, x->box.maxlistsize, n, argv);
    return false;
}

void value(t_qnovelty* x, t_atom a)
{
    lw::out_atom(is_same(x, 1, &a) ? x->same : x->differ, a);
}

void in_int(t_qnovelty* x, t_atom_long n) { value(x, lw::along(n)); }
void in_float(t_qnovelty* x, double f) { value(x, lw::afloat(f)); }

void in_list(t_qnovelty* x, t_symbol*, long argc, t_atom* argv)
{
    t_atom_long n = lw::fit(argc, x->box.maxlistsize);
    if (is_same(x, n, argv)) {
        lw::buffer_copy(x->out, x->box.maxlistsize, n, argv);
        outlet_list(x->same, nullptr, x->out.count, x->out.atoms);
    } else
        outlet_list(x->differ, nullptr, n, argv);
}

// At either inlet. Nothing to show when the reference is empty or holds the
// empty atom of "clear", which has no value to send.
void bang(t_qnovelty* x)
{
    const lw::Buffer& r = x->ref;
    if (r.count == 0 || (r.count == 1 && r.atoms[0].a_type == A_NOTHING))
        return;
    outlet_list(x->differ, nullptr, r.count, r.atoms);
}

void lock(t_qnovelty* x, t_atom_long n) { x->lock = n; }

void reset(t_qnovelty* x, t_atom_long)
{
    x->ref.count = 0;
    x->lock = 0;
}

void clear(t_qnovelty* x)
{
    t_atom none = lw::anothing();
    lw::buffer_copy(x->ref, x->box.maxlistsize, 1, &none);
}

bool create(t_qnovelty* x, lw::Args& a)
{
    lw::buffer_copy(x->ref, a.size, a.argc, a.argv);
    x->lock = a.argc > 0 ? 1 : 0;
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qnovelty> c("qnovelty", "Sends input that differs from the reference out of the left outlet "
                                         "(where it may become the new reference), input equal to it out of the right.");
    probe::Family<t_qnovelty> f(c, &t_qnovelty::ref, lw::along(0));
    f.probe_inlet("Data to test", "A number or list tested against the reference.");
    f.store_inlet("list to test against", "The reference (a number or list).");
    c.outlet(&t_qnovelty::differ, "list if different ");
    c.outlet(&t_qnovelty::same, "list if same");
    c.arg("list", "the reference; given, it is locked");
    c.listsize();
    c.buffer(&t_qnovelty::out, lw::along(0));
    c.create(create);
    f.inputs(in_int, in_float, in_list, "Tests the number or list.");
    c.message("bang", bang, "Sends the reference out of the left outlet.", lw::at_every_inlet);
    c.message("lock", lock, "Nonzero keeps the reference; 0 lets a differing input replace it.", lw::optional);
    c.message("reset", reset, "Empties the reference and unlocks it.", lw::optional);
    c.message("clear", clear, "Sets the reference to the empty atom, which nothing equals.", lw::at_every_inlet);
    c.no_inletinfo();
    return c.finish();
}
