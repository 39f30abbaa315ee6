// qmeanall: the average of a list, with or without its zeros.
#include "object.h"

namespace {

struct t_qmeanall {
    lw::Box box;
    t_atom_long countzeros;
    void* out;
};

// Only an argument of 0 counts the zeros.
bool create(t_qmeanall* x, lw::Args& a)
{
    x->countzeros = a.argc > 0 && lw::isnum(a.argv[0]) && atom_getfloat(&a.argv[0]) == 0;
    return true;
}

// Ints are taken as 32-bit floats. A symbol is reported and left out of both
// the sum and the count.
void in_list(t_qmeanall* x, t_symbol*, long argc, t_atom* argv)
{
    double sum = 0;
    long divisor = 0;
    for (long i = 0; i < argc; i++) {
        if (!lw::isnum(argv[i])) {
            object_post(nullptr, "Strange List Member in Qmeanall");
            continue;
        }
        double v = (float)atom_getfloat(&argv[i]);
        sum += v;
        if (v != 0 || x->countzeros)
            divisor++;
    }
    if (divisor > 0)
        outlet_float(x->out, sum / divisor);
}

void in_int(t_qmeanall* x, t_atom_long n) { outlet_int(x->out, n); }
void in_float(t_qmeanall* x, double f) { outlet_float(x->out, f); }
void countzeros(t_qmeanall* x, t_atom_long n) { x->countzeros = n; }

void assist(t_qmeanall* x, void*, long kind, long, char* s)
{
    if (kind == ASSIST_INLET)
        lw::assist_copy(s, "List to average");
    else
        lw::assist_copy(s, x->countzeros ? "Average of all values" : "Average of non-zero values");
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qmeanall> c("qmeanall", "Averages a list, with or without its zeros.");
    c.inlet("List to average", "A list of numbers.");
    c.outlet(&t_qmeanall::out, "Average of non-zero values", lw::OutletKind::Any,
             "The average (of all values when zeros count: \"Average of all values\").");
    c.arg("countzeros", "0 counts the zeros in the average; anything else, or none, leaves them out");
    c.create(create);
    c.assist(assist);
    c.inputs(in_int, in_float, in_list, "A list: its average as a float. A number goes straight out.");
    c.message("countzeros", countzeros, "Nonzero counts the zeros; none or 0 leaves them out.", lw::optional);
    c.no_inletinfo();
    return c.finish();
}
