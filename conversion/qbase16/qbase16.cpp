// qbase16: numbers 0 to 255 as hexadecimal symbols (0Ah), members of lists
// and messages alike.
#include "object.h"

#include <cstdio>

namespace {

struct t_qbase16 {
    lw::Box box;
    t_symbol* table[256]; // "00h" .. "FFh"
    lw::Buffer out;
    void* outlet;
};

t_atom hex(t_qbase16* x, t_atom_long v) { return lw::asym(x->table[(uint32_t)v & 255u]); }

void send(t_qbase16* x) { outlet_list(x->outlet, nullptr, x->out.count, x->out.atoms); }

void in_int(t_qbase16* x, t_atom_long v)
{
    t_atom one = hex(x, v);
    if (x->box.maxlistsize < 1) {
        // no room to keep it: it goes out all the same
        outlet_list(x->outlet, nullptr, 1, &one);
        return;
    }
    x->out.atoms[0] = one;
    x->out.count = 1;
    send(x);
}

void in_float(t_qbase16* x, double f) { in_int(x, lw::trunc_long(f)); }

// Numbers become table entries, symbols pass; other members keep what the
// slot held.
t_atom_long convert(t_qbase16* x, t_atom_long k, long argc, const t_atom* argv)
{
    for (long i = 0; i < argc && k < x->box.maxlistsize; i++, k++) {
        const t_atom& a = argv[i];
        if (lw::isnum(a))
            x->out.atoms[k] = hex(x, atom_getlong(&a));
        else if (a.a_type == A_SYM)
            x->out.atoms[k] = a;
    }
    return k;
}

void in_list(t_qbase16* x, t_symbol*, long argc, t_atom* argv)
{
    x->out.count = convert(x, 0, argc, argv);
    send(x);
}

void in_anything(t_qbase16* x, t_symbol* s, long argc, t_atom* argv)
{
    t_atom_long k = 0;
    if (x->box.maxlistsize > 0)
        x->out.atoms[k++] = lw::asym(s);
    x->out.count = convert(x, k, argc, argv);
    send(x);
}

void bang(t_qbase16* x) { send(x); }

bool create(t_qbase16* x, lw::Args&)
{
    for (int n = 0; n < 256; n++) {
        char name[4];
        std::snprintf(name, sizeof name, "%02X", n);
        char text[5] = {name[0], name[1], 'h', 0, 0};
        x->table[n] = gensym(text);
    }
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qbase16> c("qbase16", "Numbers as two-digit hexadecimal symbols (0 to FFh), also inside lists and messages.");
    c.inlet("Data", "Numbers, lists or messages to convert.");
    c.outlet(&t_qbase16::outlet, "Data in hex format");
    c.listsize();
    // every slot a symbol from the start, slots gained by growing too
    c.buffer(&t_qbase16::out, lw::asym(gensym("00h")));
    c.message("int", in_int, "Sends the one-member list of its low 8 bits in hexadecimal (256 is 00h, -1 FFh).");
    c.message("float", in_float, "Truncated, then as int.");
    c.message("list", in_list, "Every number member converted, symbols unchanged; sent as a list.");
    c.message("anything", in_anything, "The selector, then the arguments converted as in a list.");
    c.message("bang", bang, "Sends the last output again.");
    c.create(create);
    c.no_inletinfo();
    return c.finish();
}
