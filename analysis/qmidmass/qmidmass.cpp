// qmidmass: the weighted centre of a list, its positions weighted by its
// values.
#include "object.h"

namespace {

// centre keeps the last centre sent, so bang can send it again; a list whose weights sum to 0
// leaves it as it was.
struct t_qmidmass {
    lw::Box box;
    double centre;
    void* out;
};

bool create(t_qmidmass* x, lw::Args&)
{
    x->centre = 0;
    return true;
}

// Ints are taken as 32-bit floats first; a symbol weighs 0.
void in_list(t_qmidmass* x, t_symbol*, long argc, t_atom* argv)
{
    double s = 0, p = 0;
    for (long i = 0; i < argc; i++) {
        double v = (float)atom_getfloat(&argv[i]);
        s += v;
        // Each position is weighted by its value: for the list 1 3, s is 4 and p is 0*1 + 1*3 = 3,
        // so the centre is 0.75.
        p += (double)i * v;
    }
    // Weights that cancel, such as 2 -2, also sum to 0, so nothing goes out and the division by 0
    // is skipped.
    if (s == 0)
        return;
    x->centre = p / s;
    outlet_float(x->out, x->centre);
}

// Single numbers and other messages send 0.0 and leave the stored centre unchanged.
void zero(t_qmidmass* x) { outlet_float(x->out, 0.0); }
void in_int(t_qmidmass* x, t_atom_long) { zero(x); }
void in_float(t_qmidmass* x, double) { zero(x); }
void in_anything(t_qmidmass* x, t_symbol*, long, t_atom*) { zero(x); }
void bang(t_qmidmass* x) { outlet_float(x->out, x->centre); }

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qmidmass> c("qmidmass", "Finds the weighted centre of a list: its positions weighted by its values.");
    c.inlet("List to process", "A list of weights.");
    c.outlet(&t_qmidmass::out, "Weighted center of list.", lw::OutletKind::Any,
             "The centre as a float position (nothing when the weights sum to 0).");
    c.create(create);
    c.inputs(in_int, in_float, in_list, "A list: its centre. A number: 0.0.");
    c.message("anything", in_anything, "Sends 0.0.");
    c.message("bang", bang, "Sends the last centre again.");
    c.no_inletinfo();
    return c.finish();
}
