// qtransitions: the positions at which a list steps from one given value to
// another.
#include "../rank.h"

namespace {

struct t_qtransitions {
    lw::Box box;
    t_atom_long from;
    t_atom_long to;
    // The value before the next int input. It starts at from, and every list resets it to from.
    t_atom_long previous;
    lw::Buffer positions; // one more than the list size: a run can end past the last member
    void* out;
};

bool create(t_qtransitions* x, lw::Args& a)
{
    x->from = a.argc > 0 && lw::isnum(a.argv[0]) ? atom_getlong(&a.argv[0]) : 0;
    x->to = a.argc > 1 && lw::isnum(a.argv[1]) ? atom_getlong(&a.argv[1]) : 1;
    x->previous = x->from;
    // The buffer has one slot beyond the list size, because runs() can write n+1 positions: the
    // start, every change inside the list, and the end.
    lw::buffer_new(x->positions, a.size + 1, lw::along(0));
    return true;
}

void destroy(t_qtransitions* x) { lw::buffer_free(x->positions); }

void resized(t_qtransitions* x, t_atom_long oldsize, t_atom_long newsize)
{
    // Keeps the extra slot that was made at creation.
    lw::buffer_resize(x->positions, oldsize + 1, newsize + 1, lw::along(0));
}

void send(t_qtransitions* x)
{
    lw::out_single_or_list(x->out, x->positions.count, x->positions.atoms);
}

// An int x; a float is cut toward zero.
void step(t_qtransitions* x, t_atom_long v)
{
    // Sends 1 only when to follows from. With from 0 and to 1, the ints 0 then 1 send 1 on the
    // second, but 1 then 1 send nothing on the second.
    if (v == x->to && x->previous == x->from)
        outlet_int(x->out, 1);
    x->previous = v;
}

void in_int(t_qtransitions* x, t_atom_long n) { step(x, n); }
void in_float(t_qtransitions* x, double f) { step(x, lw::trunc_long(f)); }

// Where the from and to values agree, the positions where runs of that value
// begin and end, by 4-byte value.
long runs(t_qtransitions* x, const t_atom* a, long n, t_atom* pos)
{
    // Members are compared by their raw 4 bytes. Position 0 is written if the first member holds
    // the to value, then every position where a member differs from the one before, then n if the
    // last member holds it. With to 1, the list 1 1 0 1 gives 0 2 3 4.
    uint32_t v = (uint32_t)x->to;
    long k = 0;
    // An empty list returns before a[0] or a[n-1] is read.
    if (n == 0)
        return 0;
    if (rank::raw(a[0]) == v)
        pos[k++] = lw::along(0);
    for (long i = 1; i < n; i++)
        if (rank::raw(a[i]) != rank::raw(a[i - 1]))
            pos[k++] = lw::along((t_atom_long)i);
    if (rank::raw(a[n - 1]) == v)
        pos[k++] = lw::along((t_atom_long)n);
    return k;
}

void in_list(t_qtransitions* x, t_symbol*, long argc, t_atom* argv)
{
    long n = lw::fit(argc, x->box.maxlistsize);
    t_atom* pos = x->positions.atoms;
    long k = 0;
    // Because previous starts at from, a first member equal to to counts as a step: with from 0
    // and to 1, the list 1 0 1 gives 0 and 2.
    x->previous = x->from;
    if (x->from == x->to)
        k = runs(x, argv, n, pos);
    else
        for (long i = 0; i < n; i++) {
            // A symbol is skipped without becoming previous, so the list 0 a 1 still gives a step
            // at 2.
            if (!lw::isnum(argv[i]))
                continue;
            t_atom_long v = atom_getlong(&argv[i]);
            if (v == x->to && x->previous == x->from)
                pos[k++] = lw::along((t_atom_long)i);
            x->previous = v;
        }
    // Reset again so that the next int input does not depend on the list's last member.
    x->previous = x->from;
    x->positions.count = k;
    send(x);
}

void bang(t_qtransitions* x) { send(x); }

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qtransitions> c("qtransitions", "Finds the positions at which a list steps from one value to another.");
    c.inlet("List to test", "A list to search for steps; an int is one step after the last.");
    c.outlet(&t_qtransitions::out, "positon of transitions", lw::OutletKind::Any,
             "The positions found (one as an int); for a number, 1 when it completes a step.");
    c.arg("from", "the value stepped from (an int; default 0)");
    c.arg("to", "the value stepped to (an int; default 1); equal to from, the starts and ends of its runs");
    c.listsize();
    c.create(create);
    c.destroy(destroy);
    c.resized(resized);
    c.inputs(in_int, in_float, in_list,
             "A list: the positions of its steps. An int (a float cut): 1 when it is the to value after the from "
             "value.");
    c.message("bang", bang, "Sends the last positions again.");
    return c.finish();
}
