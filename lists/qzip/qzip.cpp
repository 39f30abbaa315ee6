// qzip: each incoming item paired with the next member of a stored list, the
// member on the right first.
#include "../gather.h"

namespace {

struct t_qzip {
    lw::Box box;
    lw::Buffer stored;    // B
    t_atom_long position; // B's member for the next single item
    void* items;
    void* members;
};

// A number by its type, anything else as a one-member list.
void alone(void* outlet, const t_atom& a)
{
    if (lw::isnum(a))
        lw::out_atom(outlet, a);
    else
        outlet_list(outlet, nullptr, 1, (t_atom*)&a);
}

// B's member at the position (from the start again past its end), then the item.
void item(t_qzip* x, const t_atom& a)
{
    const lw::Buffer& b = x->stored;
    if (b.count > 0) {
        if (x->position < 0 || x->position >= b.count)
            x->position = 0;
        t_atom m = b.atoms[x->position++];
        // a float pairs only with numbers
        if (a.a_type == A_FLOAT && !lw::isnum(m))
            object_post(nullptr, "Qzip:Inappropriate List Member");
        else
            alone(x->members, m);
    }
    alone(x->items, a);
}

void in_int(t_qzip* x, t_atom_long n) { item(x, lw::along(n)); }
void in_float(t_qzip* x, double f) { item(x, lw::afloat(f)); }

// Member i of A with member i of B, B's last once B is used up.
void in_list(t_qzip* x, t_symbol*, long argc, t_atom* argv)
{
    const lw::Buffer& b = x->stored;
    x->position = 0;
    for (long i = 0; i < argc; i++) {
        if (b.count > 0)
            alone(x->members, b.atoms[i < b.count ? i : b.count - 1]);
        alone(x->items, argv[i]);
    }
}

void stored_one(t_qzip* x, long, const t_atom& a)
{
    lw::buffer_copy(x->stored, x->box.maxlistsize, 1, &a);
    x->position = 0;
}

void stored_list(t_qzip* x, long, long argc, t_atom* argv)
{
    lw::buffer_copy(x->stored, x->box.maxlistsize, argc, argv);
    x->position = 0;
}

void clear(t_qzip* x)
{
    t_atom zero = lw::along(0);
    lw::buffer_copy(x->stored, x->box.maxlistsize, 1, &zero);
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qzip> c("qzip", "Pairs each incoming item with the next member of a stored list.");
    c.inlet("List A to iterate", "A number is sent after B's next member; a list member by member, each after "
                                 "B's member of the same index.");
    c.call_inlet("List B to interleave", stored_one, stored_list, "B, stored; the position returns to its start.");
    c.outlet(&t_qzip::items, "List A itered");
    c.outlet(&t_qzip::members, "List B itered in sync with List A");
    c.arg("B", "the stored list; none is the single int 1");
    c.listsize();
    c.buffer(&t_qzip::stored, lw::along(1), true);
    c.inputs(in_int, in_float, in_list, "Sends each item after its member of B.");
    c.message("clear", clear, "B becomes the single int 0.", lw::at_every_inlet);
    return c.finish();
}
