// qdistinct: a list without the members that already occurred N times
// earlier in it.
#include "membership.h"

namespace {

struct t_qdistinct {
    lw::Box box;
    lw::Buffer out;
    membership::Table table; // occurrences in the list at hand
    t_atom_long allowed;     // N
    void* outlet;
};

void send(t_qdistinct* x) { lw::out_single_or_list(x->outlet, x->out.count, x->out.atoms); }

// Whether one more occurrence of the atom may pass: below N earlier ones.
// Once each needs no count.
bool passes(t_qdistinct* x, const t_atom& a)
{
    uint64_t key = membership::identity(a);
    if (x->allowed == 1)
        return membership::table_add(x->table, key);
    return x->allowed > 0 && membership::table_count(x->table, key) < (uint32_t)x->allowed;
}

// Identical members (same type, same 4-byte value) are counted in one table,
// so the list is read once.
void distinct(t_qdistinct* x, const t_atom* head, long argc, const t_atom* argv)
{
    t_atom_long room = x->box.maxlistsize, k = 0;
    membership::table_reset(x->table, readlist::Source{head, argv, argc}.fit(room));
    if (head && room > 0) {
        room--;
        if (passes(x, *head))
            x->out.atoms[k++] = *head;
    }
    t_atom_long n = lw::fit(argc, room);
    for (t_atom_long i = 0; i < n; i++)
        if (passes(x, argv[i]))
            x->out.atoms[k++] = argv[i];
    x->out.count = k;
    send(x);
}

// A number passes as it is, and is the result "bang" repeats.
void pass(t_qdistinct* x, const t_atom& a)
{
    x->out.count = lw::buffer_copy(x->out, x->box.maxlistsize, 1, &a);
    send(x);
}

void in_int(t_qdistinct* x, t_atom_long n)
{
    if (lw::inlet(x))
        x->allowed = n;
    else
        pass(x, lw::along(n));
}

void in_float(t_qdistinct* x, double f) { pass(x, lw::afloat(f)); }
void in_list(t_qdistinct* x, t_symbol*, long argc, t_atom* argv) { distinct(x, nullptr, argc, argv); }

void in_anything(t_qdistinct* x, t_symbol* s, long argc, t_atom* argv)
{
    t_atom head = lw::asym(s);
    distinct(x, &head, argc, argv);
}

void bang(t_qdistinct* x) { send(x); }

bool create(t_qdistinct* x, lw::Args& a)
{
    x->allowed = a.argc > 0 && a.argv[0].a_type == A_LONG ? a.argv[0].a_w.w_long : 1;
    membership::table_new(x->table, a.size, true);
    return true;
}

void destroy(t_qdistinct* x) { membership::table_free(x->table); }

void resized(t_qdistinct* x, t_atom_long, t_atom_long newsize) { membership::table_resize(x->table, newsize); }

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qdistinct> c("qdistinct", "Removes the members of a list that already occurred a number of times earlier in it.");
    c.inlet("List input", "A list or message to thin out; an int or float passes unchanged.");
    c.inlet("Store List", "An int sets how often a value may occur; a list or message is thinned out as at the left.");
    c.outlet(&t_qdistinct::outlet, "List with duplicates removed");
    c.arg("N", "how often a value may occur (an int; default 1)");
    c.listsize();
    c.buffer(&t_qdistinct::out, lw::along(0));
    c.message("int", in_int, "Left: sent on unchanged. Right: how often a value may occur.", lw::at_every_inlet);
    c.message("float", in_float, "Sent on unchanged.", lw::at_every_inlet);
    c.message("list", in_list,
              "Sends the list without the members that already occurred N times earlier in it (same type and value).",
              lw::at_every_inlet);
    c.message("anything", in_anything, "The same, with the selector as the first member.", lw::at_every_inlet);
    c.message("bang", bang, "Sends the last result again.", lw::at_every_inlet);
    c.create(create);
    c.destroy(destroy);
    c.resized(resized);
    return c.finish();
}
