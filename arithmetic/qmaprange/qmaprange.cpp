// qmaprange: numbers and lists mapped linearly from an input range to an
// output range, optionally limited to the output range.
#include "../unary.h"

namespace {

struct t_qmaprange {
    lw::Box box;
    lw::Buffer out;
    lw::Buffer last;
    double inlow, inhigh, outlow, outhigh;
    double inrange;      // never 0: 127 stands in
    t_atom_long outtype; // kInt or kFloat
    t_atom_long limit;
    void* outlet;
};

constexpr t_atom_long kInt = 1, kFloat = 2;
constexpr double kStandIn = 127.0;

// Creation and "set" post one text, a number at any inlet the other.
void range(t_qmaprange* x, const char* warning)
{
    x->inrange = x->inhigh - x->inlow;
    if (x->inrange == 0) {
        x->inrange = kStandIn;
        object_post(nullptr, "%s", warning);
    }
}
const char* const kSetWarning = "Warning:Input Range of 0 in qmaprange. Range of 127 will be used";
const char* const kNumberWarning = "Warning:Input Range of 0 in qmaprange. 127 used";

// The mapped value r, limited when asked, as a result of the output type.
t_atom result(const t_qmaprange* x, double r)
{
    if (x->limit) {
        double lo = x->outlow < x->outhigh ? x->outlow : x->outhigh;
        double hi = x->outlow < x->outhigh ? x->outhigh : x->outlow;
        r = r < lo ? lo : r > hi ? hi : r;
    }
    return x->outtype == kInt ? lw::along(lw::trunc_long(r)) : lw::afloat(r);
}

// A list multiplies by the reciprocal of the input range, a single number
// divides by it: stored patchers rely on the values each way gives.
void bang(t_qmaprange* x)
{
    double span = x->outhigh - x->outlow, reciprocal = 1.0 / x->inrange;
    const t_atom* in = x->last.atoms;
    t_atom* r = x->out.atoms;
    t_atom_long k = x->last.count;
    for (t_atom_long i = 0; i < k; i++)
        r[i] = lw::isnum(in[i]) ? result(x, (unary::num(in[i]) - x->inlow) * span * reciprocal + x->outlow) : in[i];
    x->out.count = k;
    lw::out_single_or_list(x->outlet, k, r);
}

// Inlets 1 to 4 set a bound; the left inlet maps the number and keeps it
// (as a float) for "bang".
void number(t_qmaprange* x, double v)
{
    double* bounds[] = {&x->inlow, &x->inhigh, &x->outlow, &x->outhigh};
    t_atom_long in = lw::inlet(x);
    if (in >= 1 && in <= 4)
        *bounds[in - 1] = v;
    range(x, kNumberWarning);
    if (in != 0)
        return;
    t_atom r = result(x, (v - x->inlow) * (x->outhigh - x->outlow) / x->inrange + x->outlow);
    t_atom input = lw::afloat(v);
    lw::buffer_copy(x->last, x->box.maxlistsize, 1, &input);
    lw::buffer_copy(x->out, x->box.maxlistsize, 1, &r);
    lw::out_atom(x->outlet, r);
}

void in_int(t_qmaprange* x, t_atom_long n) { number(x, (double)n); }
void in_float(t_qmaprange* x, double f) { number(x, f); }

// Bounds in order from the numbers given (a symbol leaves its bound); the
// results are ints unless one of them is a float.
void set(t_qmaprange* x, t_symbol*, long argc, t_atom* argv)
{
    double* bounds[] = {&x->inlow, &x->inhigh, &x->outlow, &x->outhigh};
    x->outtype = kInt;
    for (long i = 0; i < argc && i < 4; i++) {
        if (lw::isnum(argv[i]))
            *bounds[i] = unary::num(argv[i]);
        if (argv[i].a_type == A_FLOAT)
            x->outtype = kFloat;
    }
    range(x, kSetWarning);
}

void limit(t_qmaprange* x, t_atom_long n) { x->limit = n; }

bool create(t_qmaprange* x, lw::Args& a)
{
    x->inlow = 0;
    x->inhigh = kStandIn;
    x->outlow = 0;
    x->outhigh = 1;
    x->limit = 0;
    x->outtype = kFloat;
    if (a.argc > 0)
        set(x, nullptr, a.argc, a.argv);
    else
        range(x, kSetWarning);
    return true;
}

void assist(t_qmaprange* x, void*, long kind, long index, char* s)
{
    if (kind == ASSIST_OUTLET && index == 0)
        lw::assist_copy(s, x->limit ? "Scaled and limited output" : "Scaled Output");
    else
        lw::assist_texts(kind, index, s,
                         {"Value or list to rescale", "Input Range Low", "Input Range High", "Output Range Low",
                          "Output Range High"},
                         {"Scaled Output", "OutR"}, lw::Past::Last);
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qmaprange> c("qmaprange",
                             "Maps numbers and lists linearly from an input range to an output range, optionally "
                             "limited to the output range.");
    c.inlet("Value or list to rescale", "A number or a list to map.");
    c.inlet("Input Range Low", "The low end of the input range (default 0).");
    c.inlet("Input Range High", "The high end of the input range (default 127).");
    c.inlet("Output Range Low", "The low end of the output range (default 0).");
    c.inlet("Output Range High", "The high end of the output range (default 1).");
    c.outlet(&t_qmaprange::outlet, "Scaled Output", lw::OutletKind::Any,
             "The mapped values; its assistance reads \"Scaled and limited output\" while "
             "limit is on.");
    c.arg("inlow inhigh outlow outhigh", "the ranges, as set; with any, the results are ints unless one is a float");
    c.listsize();
    c.buffer(&t_qmaprange::out, lw::along(0));
    c.buffer(&t_qmaprange::last, lw::along(0));
    c.message("int", in_int,
              "Left: maps it and sends the result. Inlets 1 to 4: that bound. An input range of 0 is posted and "
              "127 used.",
              lw::at_every_inlet);
    c.message("float", in_float, "As int.", lw::at_every_inlet);
    c.message("list", unary::LastList<t_qmaprange, bang>::list,
              "Maps every number (symbols pass) and sends the results, at any inlet.", lw::at_every_inlet);
    c.message("bang", bang, "Maps the last input again.", lw::at_every_inlet);
    c.message("set", set,
              "set INLOW INHIGH OUTLOW OUTHIGH: the bounds given, in order; the results are ints unless one of "
              "them is a float.",
              lw::at_every_inlet);
    c.message("limit", limit, "Nonzero keeps the results within the output range; no argument is 0.",
              lw::optional_at_every_inlet);
    c.create(create);
    c.assist(assist);
    return c.finish();
}
