// qduplicate: an item or a list repeated n times, one copy after the other.
#include "object.h"

namespace {

// One buffer holds the result for both output and bang, so each new input replaces what bang would
// resend.
struct t_qduplicate {
    lw::Box box;
    lw::Buffer out; // the last result
    t_atom_long times;
    void* outlet;
};

// An empty result, from an empty list or from zero or negative repeats, still goes out as an empty
// list instead of through lw::out_single_or_list.
void send(t_qduplicate* x)
{
    if (x->out.count == 0)
        outlet_list(x->outlet, nullptr, 0, x->out.atoms);
    else
        lw::out_single_or_list(x->outlet, x->out.count, x->out.atoms);
}

// Copying stops when the result fills maxlistsize, a number's repeats too.
void repeat(t_qduplicate* x, long argc, const t_atom* argv)
{
    // n is the input length fitted to room. With n at 0 the outer loop never runs, so an empty
    // input gives an empty result. Example: 1 2 3 with times 2 and maxlistsize 5 gives 1 2 3 1 2,
    // and the second copy is cut.
    t_atom_long room = x->box.maxlistsize, n = lw::fit(argc, room), k = 0;
    for (t_atom_long c = 0; c < x->times && k < room && n > 0; c++)
        for (t_atom_long i = 0; i < n && k < room; i++)
            x->out.atoms[k++] = argv[i];
    x->out.count = k;
    send(x);
}

void number(t_qduplicate* x, const t_atom& a)
{
    if (lw::inlet(x)) {
        // A float is truncated by atom_getlong. A negative count is kept, and it makes repeat's
        // outer loop run zero times.
        t_atom_long n = atom_getlong(&a);
        // Capped at maxlistsize, since more copies of even one item could not fit.
        x->times = n < x->box.maxlistsize ? n : x->box.maxlistsize;
    } else
        repeat(x, 1, &a);
}

void in_int(t_qduplicate* x, t_atom_long n) { number(x, lw::along(n)); }
void in_float(t_qduplicate* x, double f) { number(x, lw::afloat(f)); }
void in_list(t_qduplicate* x, t_symbol*, long argc, t_atom* argv) { repeat(x, argc, argv); }
void bang(t_qduplicate* x) { send(x); }

void clear(t_qduplicate* x)
{
    t_atom zero = lw::along(0);
    lw::buffer_copy(x->out, x->box.maxlistsize, 1, &zero);
}

bool create(t_qduplicate* x, lw::Args& a)
{
    // A first argument that is not an int leaves the default of two. A creation value is not
    // capped the way the right inlet's is, but repeat still stops at maxlistsize.
    x->times = a.argc > 0 && a.argv[0].a_type == A_LONG ? a.argv[0].a_w.w_long : 2;
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qduplicate> c("qduplicate", "Repeats an item or a list a number of times, one copy after the other.");
    c.inlet("Item or list to repeat", "A number or list: sent repeated.");
    c.inlet("Number of repeats", "An int sets the number of repeats; a list is repeated as at the left.");
    c.outlet(&t_qduplicate::outlet, "Repeated item or list");
    c.arg("n", "the number of repeats (an int; default 2)");
    c.listsize();
    c.buffer(&t_qduplicate::out, lw::along(0));
    c.message("int", in_int, "Left: sends it repeated. Right: the number of repeats, at most maxlistsize.",
              lw::at_every_inlet);
    c.message("float", in_float, "Left: sends it repeated. Right: the number of repeats, truncated.",
              lw::at_every_inlet);
    c.message("list", in_list,
              "Sends the whole list repeated, one copy after the other, cut at maxlistsize; none or a negative "
              "number of repeats sends an empty list.",
              lw::at_every_inlet);
    c.message("bang", bang, "Sends the last result again.", lw::at_every_inlet);
    c.message("clear", clear, "The last result becomes the single int 0.", lw::at_every_inlet);
    c.create(create);
    return c.finish();
}
