// Qpicker: several data inlets, of which the one chosen at the rightmost
// inlet passes to the outlet.
#include "../route.h"

#include <cstdio>

namespace {

// Upper bound on the data inlets that create accepts through count_arg; the default is 2.
constexpr t_atom_long kMaxInputs = 32;

struct t_qpicker {
    lw::Box box;
    // Data inlets are numbered 0 to ninputs - 1.
    t_atom_long ninputs; // the control inlet is the next one
    t_atom_long active;  // out of range (from the arguments): nothing passes
    void* outlet;
};

// Only active matters here; each handler tests control first, so the control inlet itself never
// passes data, even when the arguments set active equal to ninputs.
bool passes(t_qpicker* x) { return lw::inlet(x) == x->active; }
bool control(t_qpicker* x) { return lw::inlet(x) == x->ninputs; }

// An int at the control inlet outside 0 to ninputs - 1 is ignored, and the previous choice stays
// active.
void in_int(t_qpicker* x, t_atom_long n)
{
    if (control(x)) {
        if (n >= 0 && n < x->ninputs)
            x->active = n;
    } else if (passes(x))
        route::pass_int(x->outlet, n);
}

// Floats, lists, messages and bangs at the control inlet are dropped and never choose an input.
void in_float(t_qpicker* x, double f)
{
    if (!control(x) && passes(x))
        route::pass_float(x->outlet, f);
}

void in_list(t_qpicker* x, t_symbol*, long argc, t_atom* argv)
{
    if (!control(x) && passes(x))
        route::pass_list(x->outlet, argc, argv);
}

void in_anything(t_qpicker* x, t_symbol* s, long argc, t_atom* argv)
{
    if (!control(x) && passes(x))
        route::pass_anything(x->outlet, s, argc, argv);
}

void bang(t_qpicker* x)
{
    if (!control(x) && passes(x))
        outlet_bang(x->outlet);
}

// One more than the data inlet count, to make room for the control inlet.
long inlet_count(const lw::Args& a) { return route::count_arg(a, 2, kMaxInputs) + 1; }

bool create(t_qpicker* x, lw::Args& a)
{
    x->ninputs = route::count_arg(a, 2, kMaxInputs);
    x->active = route::selection_arg(a);
    return true;
}

// Every inlet index from ninputs up is described as the control inlet; data inlets are written as
// "Inlet N" into the host's 64-character buffer.
void assist(t_qpicker* x, void*, long kind, long index, char* s)
{
    if (kind == ASSIST_OUTLET)
        lw::assist_copy(s, index == 0 ? "Selected Data." : "default");
    else if (index >= x->ninputs)
        lw::assist_copy(s, "Select active input");
    else
        std::snprintf(s, 64, "Inlet %ld", index);
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qpicker> c("Qpicker", "Passes the messages of one data inlet, chosen at the rightmost inlet.");
    c.inlet("Inlet 0", "Data inlets 0 to n - 1: the active one passes everything to the outlet.");
    c.inlet("Select active input", "The rightmost inlet: an int from 0 to n - 1 chooses the active input.");
    c.inlets_from_args(inlet_count, "the data inlets (the first argument, 1 to 32, default 2) and a control inlet");
    c.outlet(&t_qpicker::outlet, "Selected Data.");
    c.arg("n", "the number of data inlets (1 to 32, default 2)");
    c.arg("active", "the active input (default 0; out of range passes nothing until one is chosen)");
    c.message("int", in_int, "Data: passed on from the active input. Control: chooses the active input (0 to n - 1).",
              lw::at_every_inlet);
    c.message("float", in_float, "Passed on from the active input.", lw::at_every_inlet);
    c.message("list", in_list, "Passed on from the active input.", lw::at_every_inlet);
    c.message("anything", in_anything, "Passed on from the active input.", lw::at_every_inlet);
    c.message("bang", bang, "Passed on from the active input.", lw::at_every_inlet);
    c.create(create);
    c.assist(assist);
    return c.finish();
}
