// qproportion: each member scaled by its own ratio of an output maximum to
// an input maximum.
#include "../unary.h"

namespace {

struct t_qproportion {
    lw::Box box;
    lw::Buffer outmax; // float values
    lw::Buffer inmax;  // float values
    lw::Buffer out;    // each slot's type is its results' type
    lw::Buffer last;
    double* factors;     // outmax / inmax, one a slot
    t_atom_long nmaxima; // how many results a number makes
    void* outlet;
};

constexpr double kMaximum = 127.0;

double value(const lw::Buffer& b, t_atom_long i) { return unary::num(b.atoms[i]); }

// The result slot keeps its type: an int slot truncates toward zero.
void result(t_qproportion* x, t_atom_long i, double v)
{
    t_atom& r = x->out.atoms[i];
    r = r.a_type == A_FLOAT ? lw::afloat(v) : lw::along(lw::trunc_long(v));
}

void send(t_qproportion* x, t_atom_long n)
{
    x->out.count = n;
    lw::out_single_or_list(x->outlet, n, x->out.atoms);
}

// Every slot back to int results, factor 1 and both maxima 127.
void clear(t_qproportion* x)
{
    t_atom_long size = x->box.maxlistsize;
    lw::buffer_setall(x->outmax, size, lw::afloat(kMaximum));
    lw::buffer_setall(x->inmax, size, lw::afloat(kMaximum));
    lw::buffer_setall(x->out, size, lw::along(0));
    for (t_atom_long i = 0; i < size; i++)
        x->factors[i] = 1.0;
    x->nmaxima = size > 0 ? 1 : 0;
}

// An output maximum and its slot's type from a number.
void set_out(t_qproportion* x, t_atom_long i, const t_atom& a)
{
    x->outmax.atoms[i] = lw::afloat(unary::num(a));
    x->out.atoms[i] = a.a_type == A_FLOAT ? lw::afloat(0.0) : lw::along(0);
}

void set(t_qproportion* x, t_symbol*, long argc, t_atom* argv)
{
    t_atom_long size = x->box.maxlistsize, k = lw::fit(argc, size);
    for (t_atom_long i = 0; i < k; i++)
        if (lw::isnum(argv[i])) {
            set_out(x, i, argv[i]);
            x->factors[i] = value(x->outmax, i) / value(x->inmax, i);
        }
    for (t_atom_long i = k; i < size; i++) {
        x->outmax.atoms[i] = lw::afloat(kMaximum);
        x->factors[i] = 1.0;
    }
    x->nmaxima = k;
}

// A number at the right inlet is every input maximum; 0 is ignored.
void inmax_all(t_qproportion* x, long, const t_atom& a)
{
    if (!lw::isnum(a) || unary::num(a) == 0)
        return;
    t_atom m = lw::afloat(unary::num(a));
    lw::buffer_setall(x->inmax, x->box.maxlistsize, m);
    for (t_atom_long i = 0, n = x->box.maxlistsize; i < n; i++)
        x->factors[i] = value(x->outmax, i) / (double)m.a_w.w_float;
}

// Input maxima member by member: 0 leaves a slot, a symbol makes its factor 1.
void inmax_list(t_qproportion* x, long, long argc, t_atom* argv)
{
    t_atom_long size = x->box.maxlistsize, k = lw::fit(argc, size);
    for (t_atom_long i = 0; i < k; i++) {
        if (!lw::isnum(argv[i]))
            x->factors[i] = 1.0;
        else if (unary::num(argv[i]) != 0) {
            x->inmax.atoms[i] = lw::afloat(unary::num(argv[i]));
            x->factors[i] = value(x->outmax, i) / value(x->inmax, i);
        }
    }
    for (t_atom_long i = k; i < size; i++) {
        x->inmax.atoms[i] = lw::afloat(kMaximum);
        x->factors[i] = value(x->outmax, i) / kMaximum;
    }
    x->nmaxima = k;
}

void number(t_qproportion* x, double v)
{
    for (t_atom_long i = 0; i < x->nmaxima; i++)
        result(x, i, x->factors[i] * v);
    send(x, x->nmaxima);
}

void in_int(t_qproportion* x, t_atom_long n) { number(x, (double)n); }
void in_float(t_qproportion* x, double f) { number(x, f); }

// An int member goes through a 32-bit float first; a symbol repeats the
// member before it.
void again(t_qproportion* x)
{
    const t_atom* in = x->last.atoms;
    double v = 0.0;
    for (t_atom_long i = 0; i < x->last.count; i++) {
        if (in[i].a_type == A_LONG)
            v = (double)(float)in[i].a_w.w_long;
        else if (in[i].a_type == A_FLOAT)
            v = in[i].a_w.w_float;
        result(x, i, x->factors[i] * v);
    }
    send(x, x->last.count);
}

using Last = unary::LastList<t_qproportion, again>;

// The arguments are output maxima: one for every slot, or several in order.
bool create(t_qproportion* x, lw::Args& a)
{
    t_atom_long size = x->box.maxlistsize;
    x->factors = (double*)sysmem_newptr((t_ptr_size)(size > 0 ? size : 1) * sizeof(double));
    clear(x);
    if (a.argc == 1 && lw::isnum(a.argv[0]))
        for (t_atom_long i = 0; i < size; i++)
            set_out(x, i, a.argv[0]);
    t_atom_long k = a.argc > 1 ? lw::fit(a.argc, size) : 0;
    for (t_atom_long i = 0; i < k; i++)
        if (lw::isnum(a.argv[i]))
            set_out(x, i, a.argv[i]);
    if (a.argc > 1)
        x->nmaxima = k;
    for (t_atom_long i = 0; i < size; i++)
        x->factors[i] = value(x->outmax, i) / kMaximum;
    return true;
}

void resized(t_qproportion* x, t_atom_long, t_atom_long newsize)
{
    x->factors = (double*)sysmem_resizeptr(x->factors, (t_ptr_size)(newsize > 0 ? newsize : 1) * sizeof(double));
    clear(x);
}

void destroy(t_qproportion* x)
{
    if (x->factors)
        sysmem_freeptr(x->factors);
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qproportion> c("qproportion",
                               "Scales each member by its own ratio of an output maximum to an input maximum.");
    c.inlet("Data to Scale", "A number makes one result a maximum; a list is scaled member by member.");
    c.call_inlet("Input Maxima", inmax_all, inmax_list,
                 "A number other than 0 is every input maximum; a list sets them member by member.");
    c.outlet(&t_qproportion::outlet, "List of scaled values");
    c.arg("list", "the output maxima (default 127); each one's type is its results' type");
    c.listsize();
    c.buffer(&t_qproportion::outmax, lw::afloat(kMaximum));
    c.buffer(&t_qproportion::inmax, lw::afloat(kMaximum));
    c.buffer(&t_qproportion::out, lw::along(0));
    c.buffer(&t_qproportion::last, lw::along(0));
    c.message("int", in_int, "Sends the number scaled by each factor, one result a maximum.");
    c.message("float", in_float, "As int.");
    c.message("list", Last::list,
              "Sends each member scaled by its factor; an int member goes through a 32-bit float, a symbol repeats "
              "the member before it.");
    c.message("bang", Last::bang, "Scales the last list again.");
    c.message("set", set, "The output maxima, member by member; a symbol leaves its slot.", lw::at_every_inlet);
    c.message("clear", clear, "Every maximum 127, every factor 1, int results, one result for a number.",
              lw::at_every_inlet);
    c.create(create);
    c.resized(resized);
    c.destroy(destroy);
    return c.finish();
}
