// qthreshold: list members below a threshold set to 0.
#include "../unary.h"

namespace {

struct t_qthreshold {
    lw::Box box;
    lw::Buffer stored; // cut by a number at the left inlet
    lw::Buffer out;
    lw::Buffer last;
    double threshold;
    void* outlet;
};

// A number below t becomes 0 of its own type; a symbol stays as it is.
void cut(t_qthreshold* x, const t_atom* in, t_atom_long n, double t)
{
    t_atom* r = x->out.atoms;
    for (t_atom_long i = 0; i < n; i++) {
        const t_atom& a = in[i];
        if (a.a_type == A_LONG)
            r[i] = t <= (double)a.a_w.w_long ? a : lw::along(0);
        else if (a.a_type == A_FLOAT)
            r[i] = t <= (double)a.a_w.w_float ? a : lw::afloat(0.0);
        else
            r[i] = a;
    }
    x->out.count = n;
    outlet_list(x->outlet, nullptr, n, r);
}

void again(t_qthreshold* x) { cut(x, x->last.atoms, x->last.count, x->threshold); }

// At the left a number is the threshold for the stored list; at the right it
// becomes the threshold.
void number(t_qthreshold* x, double v)
{
    if (lw::inlet(x))
        x->threshold = v;
    else
        cut(x, x->stored.atoms, x->stored.count, v);
}

void in_int(t_qthreshold* x, t_atom_long n) { number(x, (double)n); }
void in_float(t_qthreshold* x, double f) { number(x, f); }

// The right inlet's list: numbers stored, a symbol posted and its slot kept.
void store(t_qthreshold* x, long argc, const t_atom* argv)
{
    t_atom_long size = x->box.maxlistsize;
    t_atom_long k = lw::fit(argc, size);
    t_atom* s = x->stored.atoms;
    for (t_atom_long i = 0; i < k; i++) {
        if (lw::isnum(argv[i]))
            s[i] = argv[i];
        else
            object_post(nullptr, "Invalid List Member");
    }
    for (t_atom_long i = k; i < size; i++)
        s[i] = lw::along(0);
    x->stored.count = k;
}

using Last = unary::LastList<t_qthreshold, again>;

void in_list(t_qthreshold* x, t_symbol* s, long argc, t_atom* argv)
{
    if (lw::inlet(x))
        store(x, argc, argv);
    else
        Last::list(x, s, argc, argv);
}

void clear(t_qthreshold* x) { lw::buffer_setall(x->stored, x->box.maxlistsize, lw::along(0)); }

// None: threshold 0.5 and nothing stored. One: the threshold. Several: the
// stored list, threshold 0.
bool create(t_qthreshold* x, lw::Args& a)
{
    x->threshold = 0.5;
    if (a.argc == 1) {
        if (lw::isnum(a.argv[0]))
            x->threshold = atom_getfloat(&a.argv[0]);
        clear(x);
    } else if (a.argc > 1) {
        x->threshold = 0.0;
        lw::buffer_setlist(x->stored, x->box.maxlistsize, lw::along(0), a.argc, a.argv);
    }
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qthreshold> c("qthreshold", "Sets the list members below a threshold to 0.");
    c.inlet("List to process", "A list to cut by the threshold, or a number: the threshold for the stored list.");
    c.inlet("Threshold", "A number sets the threshold; a list of numbers is stored.");
    c.outlet(&t_qthreshold::outlet, "Alpha cut list (members < threshold set to 0)");
    c.arg("threshold or list", "one number is the threshold (default 0.5); several are the stored list, threshold 0");
    c.listsize();
    c.buffer(&t_qthreshold::stored, lw::along(0));
    c.buffer(&t_qthreshold::out, lw::along(0));
    c.buffer(&t_qthreshold::last, lw::along(0));
    c.message("int", in_int,
              "Left: cuts the stored list with the number as threshold (the threshold is kept). Right: the "
              "threshold.",
              lw::at_every_inlet);
    c.message("float", in_float, "As int.", lw::at_every_inlet);
    c.message("list", in_list,
              "Left: sends the list with every number below the threshold set to 0 of its type; symbols stay. "
              "Right: numbers become the stored list, a symbol is posted and its place kept.",
              lw::at_every_inlet);
    c.message("bang", Last::bang, "Cuts the last list again with the threshold.");
    c.message("clear", clear, "The stored list becomes the single int 0.", lw::at_every_inlet);
    c.create(create);
    return c.finish();
}
