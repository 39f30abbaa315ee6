// qparity: the bitwise exclusive or of every member of a list; symbols
// written in hexadecimal with a final h take part with their value.
#include "hexsym.h"
#include "object.h"

namespace {

constexpr long kMaxMembers = 256;

struct t_qparity {
    lw::Box box;
    void* outlet;
};

t_atom_long value(const t_atom& a)
{
    t_atom_long v = 0;
    if (a.a_type == A_SYM)
        lw::hex_literal(atom_getsym(&a)->s_name, &v);
    else
        v = atom_getlong(&a);
    return v;
}

// At most `room` members combined into `acc`.
t_atom_long combine(t_atom_long acc, long argc, const t_atom* argv, long room)
{
    long n = lw::fit(argc, room);
    for (long i = 0; i < n; i++)
        acc ^= value(argv[i]);
    return acc;
}

void in_list(t_qparity* x, t_symbol*, long argc, t_atom* argv)
{
    outlet_int(x->outlet, combine(0, argc, argv, kMaxMembers));
}

// Only a hexadecimal selector starts a sum; the selector counts as a member.
void in_anything(t_qparity* x, t_symbol* s, long argc, t_atom* argv)
{
    t_atom_long v;
    if (!lw::hex_literal(s->s_name, &v))
        return;
    outlet_int(x->outlet, combine(v, argc, argv, kMaxMembers - 1));
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qparity> c("qparity", "The bitwise exclusive or of all members of a list, hexadecimal symbols included.");
    c.inlet("List", "A list, or a message whose selector is a hexadecimal symbol such as F0h.");
    c.outlet(&t_qparity::outlet, "Xor of items in List");
    c.message("list", in_list,
              "Sends the exclusive or of the members (at most 256): ints, floats truncated, hexadecimal symbols "
              "(digits and a final h) by their value, other symbols 0.");
    c.message("anything", in_anything,
              "With a hexadecimal selector, the exclusive or of its value and the arguments; any other selector "
              "sends nothing.");
    c.no_inletinfo();
    return c.finish();
}
