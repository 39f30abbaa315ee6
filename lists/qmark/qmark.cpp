// qmark: a running number put in front of whatever arrives.
#include "../gather.h"

#include <cstdint>

namespace {

struct t_qmark {
    lw::Box box;
    lw::Buffer out;
    t_atom_long start, end;
    t_atom_long next; // the tag the next input takes
    void* outlet;
};

// The tags run start, start + 1, ... end, then start again.
t_atom_long take(t_qmark* x)
{
    t_atom_long t = x->next;
    x->next = (int64_t)t + 1 > x->end ? x->start : t + 1;
    return t;
}

void one(t_qmark* x, const t_atom& a)
{
    t_atom pair[2] = {lw::along(take(x)), a};
    outlet_list(x->outlet, nullptr, 2, pair);
}

void in_int(t_qmark* x, t_atom_long n) { one(x, lw::along(n)); }
void in_float(t_qmark* x, double f) { one(x, lw::afloat(f)); }

// The tag and at most maxlistsize - 1 members; the tag alone as an int.
void in_list(t_qmark* x, t_symbol*, long argc, t_atom* argv)
{
    t_atom_long t = take(x);
    t_atom_long k = lw::fit(argc, x->box.maxlistsize - 1);
    if (k == 0) {
        outlet_int(x->outlet, t);
        return;
    }
    atom_setlong(&x->out.atoms[0], t);
    for (t_atom_long i = 0; i < k; i++)
        x->out.atoms[1 + i] = argv[i];
    x->out.count = 1 + k;
    outlet_list(x->outlet, nullptr, 1 + k, x->out.atoms);
}

void restart(t_qmark* x) { x->next = x->start; }

// [start] [end]: each only when an int.
void set(t_qmark* x, t_symbol*, long argc, t_atom* argv)
{
    x->start = argc > 0 && argv[0].a_type == A_LONG ? atom_getlong(&argv[0]) : 0;
    x->end = argc > 1 && argv[1].a_type == A_LONG ? atom_getlong(&argv[1]) : INT32_MAX;
    restart(x);
}

bool create(t_qmark* x, lw::Args& a)
{
    set(x, nullptr, a.argc, a.argv);
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qmark> c("qmark", "Puts a running number in front of whatever arrives.");
    c.inlet("Data to tag", "A number or list: it goes out behind the next tag.");
    c.outlet(&t_qmark::outlet, "List- tag followed by data");
    c.arg("start", "the first tag, an int (default 0)");
    c.arg("end", "the last tag before the start comes again, an int (default 2147483647)");
    c.listsize(lw::kLargeListSize);
    c.buffer(&t_qmark::out, lw::along(0));
    c.inputs(in_int, in_float, in_list, "Sends the next tag followed by the input (an empty list: the tag alone).");
    c.message("set", set, "Start and end (each an int, else 0 and 2147483647); the tags start again.");
    c.message("bang", restart, "The next tag is the start.");
    c.message("clear", restart, "The next tag is the start.");
    c.create(create);
    return c.finish();
}
