// qtoint: anything to integers: floats truncated, hexadecimal symbols (1Fh)
// read as their value, other symbols kept.
#include "hexsym.h"
#include "object.h"

namespace {

struct t_qtoint {
    lw::Box box;
    // Keeps the last result, which bang sends again.
    lw::Buffer out;
    void* outlet;
};

t_atom converted(const t_atom& a)
{
    t_atom_long v;
    // Floats are truncated through atom_getlong.
    if (a.a_type == A_FLOAT)
        return lw::along(atom_getlong(&a));
    // Symbols that lw::hex_literal accepts become their value; other symbols and ints pass through
    // unchanged.
    if (a.a_type == A_SYM && lw::hex_literal(atom_getsym(&a)->s_name, &v))
        return lw::along(v);
    return a;
}

void send(t_qtoint* x) { lw::out_single_or_list(x->outlet, x->out.count, x->out.atoms); }

// One atom: sent even when there is no room to keep it for bang.
void one(t_qtoint* x, t_atom_long v)
{
    // With no room to store the value it still goes out, but the buffer keeps the earlier result
    // for bang.
    if (x->box.maxlistsize < 1) {
        outlet_int(x->outlet, v);
        return;
    }
    x->out.atoms[0] = lw::along(v);
    x->out.count = 1;
    send(x);
}

void in_int(t_qtoint* x, t_atom_long n) { one(x, n); }
void in_float(t_qtoint* x, double f) { one(x, lw::trunc_long(f)); }

t_atom_long convert(t_qtoint* x, t_atom_long k, long argc, const t_atom* argv)
{
    // Fills from index k and stops at maxlistsize, dropping the rest: with room for 2, "1.5 x 3"
    // gives 1 and x, and 3 is lost.
    for (long i = 0; i < argc && k < x->box.maxlistsize; i++)
        x->out.atoms[k++] = converted(argv[i]);
    return k;
}

void in_list(t_qtoint* x, t_symbol*, long argc, t_atom* argv)
{
    x->out.count = convert(x, 0, argc, argv);
    send(x);
}

// A hexadecimal selector leads with its value; any other is dropped.
void in_anything(t_qtoint* x, t_symbol* s, long argc, t_atom* argv)
{
    t_atom_long v, k = 0;
    // A hexadecimal selector takes the first place; any other selector is dropped, but its
    // arguments are still converted, so "foo 2.7" sends 2.
    if (lw::hex_literal(s->s_name, &v) && x->box.maxlistsize > 0)
        x->out.atoms[k++] = lw::along(v);
    x->out.count = convert(x, k, argc, argv);
    send(x);
}

// Sends whatever the last message left in the buffer.
void bang(t_qtoint* x) { send(x); }

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qtoint> c("qtoint", "Converts anything to integers, reading hexadecimal symbols such as 1Fh.");
    c.inlet("Data in", "Numbers, lists or messages to convert.");
    c.outlet(&t_qtoint::outlet, "Data converted to int");
    c.listsize();
    c.buffer(&t_qtoint::out, lw::along(0));
    c.message("int", in_int, "Sent on unchanged.");
    c.message("float", in_float, "Truncated and sent as an int.");
    c.message("list", in_list,
              "Floats truncated, hexadecimal symbols (digits and a final h) read as their value, ints and other "
              "symbols kept; one member goes out alone, several as a list.");
    c.message("anything", in_anything,
              "A hexadecimal selector becomes its value, followed by the converted arguments; any other selector is "
              "dropped.");
    c.message("bang", bang, "Sends the last result again.");
    c.no_inletinfo();
    return c.finish();
}
