// qextent: the length of a message.
#include "../gather.h"

namespace {

struct t_qextent {
    lw::Box box;
    t_atom_long last; // the last length sent
    void* outlet;
};

// Every input stores its length here before output, and that stored length is what bang repeats.
void send(t_qextent* x, t_atom_long n)
{
    x->last = n;
    outlet_int(x->outlet, n);
}

// A lone number, int or float, counts as a one-member message.
void in_int(t_qextent* x, t_atom_long) { send(x, 1); }
void in_float(t_qextent* x, double) { send(x, 1); }
// Only the members count here: the list selector adds nothing, unlike the selector of an anything
// message.
void in_list(t_qextent* x, t_symbol*, long argc, t_atom*) { send(x, argc); }
// the selector counts
void in_anything(t_qextent* x, t_symbol*, long argc, t_atom*) { send(x, argc + 1); }
// Sends last directly instead of through send, so the stored value is left unchanged.
void bang(t_qextent* x) { outlet_int(x->outlet, x->last); }

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qextent> c("qextent", "Sends the length of a message.");
    c.inlet("List to measure", "A number (1), a list (its members) or a message (its arguments and selector).");
    c.outlet(&t_qextent::outlet, "Length of List");
    c.inputs(in_int, in_float, in_list, "Sends the number of members: 1 for a number.");
    c.message("anything", in_anything, "Sends the number of arguments + 1.");
    c.message("bang", bang, "Sends the last length again (0 before any input).");
    c.no_inletinfo();
    return c.finish();
}
