// qsteer: messages at the left inlet leave by one of several outlets,
// chosen at the right inlet.
#include "../route.h"

#include <cstdio>

namespace {

constexpr t_atom_long kMaxOutlets = 32;

struct t_qsteer {
    lw::Box box;
    // Only the creation argument can leave this out of range, because the right inlet accepts just
    // 0 to noutlets - 1.
    t_atom_long selected; // out of range (from the arguments): nothing passes
    t_atom_long noutlets;
    void* outlets[kMaxOutlets]; // left to right
};

// The selected outlet, or null when the selection names none.
void* target(t_qsteer* x) { return x->selected >= 0 && x->selected < x->noutlets ? x->outlets[x->selected] : nullptr; }

void in_int(t_qsteer* x, t_atom_long n)
{
    // An int at the right inlet selects an outlet; an out-of-range int keeps the previous
    // selection.
    if (lw::inlet(x)) {
        if (n >= 0 && n < x->noutlets)
            x->selected = n;
    } else if (void* o = target(x))
        route::pass_int(o, n);
}

void in_float(t_qsteer* x, double f)
{
    // At the right inlet o is null, so floats, lists and other messages arriving there are
    // dropped.
    if (void* o = lw::inlet(x) ? nullptr : target(x))
        route::pass_float(o, f);
}

void in_list(t_qsteer* x, t_symbol*, long argc, t_atom* argv)
{
    if (void* o = lw::inlet(x) ? nullptr : target(x))
        route::pass_list(o, argc, argv);
}

void in_anything(t_qsteer* x, t_symbol* s, long argc, t_atom* argv)
{
    if (void* o = lw::inlet(x) ? nullptr : target(x))
        route::pass_anything(o, s, argc, argv);
}

// at either inlet
void bang(t_qsteer* x)
{
    // Unlike the other messages, bang is not checked for its inlet, so a bang at either inlet goes
    // out of the selected outlet.
    if (void* o = target(x))
        outlet_bang(o);
}

bool create(t_qsteer* x, lw::Args& a)
{
    // The outlet count comes from the first argument, held to 1 to kMaxOutlets with a default of
    // 2; the selection comes from the second argument as given, default 0.
    x->noutlets = route::count_arg(a, 2, kMaxOutlets);
    x->selected = route::selection_arg(a);
    // Made from the highest index down so that outlets[0] is the leftmost, matching the index the
    // right inlet selects.
    for (t_atom_long k = x->noutlets - 1; k >= 0; k--)
        x->outlets[k] = outlet_new(x, nullptr);
    return true;
}

void assist(t_qsteer*, void*, long kind, long index, char* s)
{
    if (kind == ASSIST_INLET)
        lw::assist_copy(s, index == 0 ? "Data to pass through." : "Outlet to send data to.");
    else
        std::snprintf(s, 64, "Out %ld", index);
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qsteer> c("qsteer", "Sends the messages of its left inlet out of one of several outlets.");
    c.inlet("Data to pass through.", "Any message, passed on unchanged to the selected outlet.");
    c.inlet("Outlet to send data to.", "An int from 0 to n - 1 selects the outlet; bang goes out of it.");
    c.outlet_text("Out 0", "Outlets 0 (leftmost) to n - 1.");
    c.outlets_vary("the first argument (1 to 32, default 2)");
    c.arg("n", "the number of outlets (1 to 32, default 2)");
    c.arg("selected", "the selected outlet (default 0; out of range passes nothing until one is chosen)");
    c.message("int", in_int, "Left: passed on. Right: selects the outlet (0 to n - 1).", lw::at_every_inlet);
    c.message("float", in_float, "Passed on (ignored at the right).");
    c.message("list", in_list, "Passed on (ignored at the right).");
    c.message("anything", in_anything, "Passed on (ignored at the right).");
    c.message("bang", bang, "A bang out of the selected outlet, from either inlet.", lw::at_every_inlet);
    c.create(create);
    c.assist(assist);
    return c.finish();
}
