// qsysexfill: a byte template (typically a system-exclusive message) whose
// named placeholders are filled with values split into 7-bit (or other)
// parts, low part first unless told otherwise.
#include "hexsym.h"
#include "object.h"

#include <cstring>

namespace {

constexpr long kSize = 256;
constexpr long kPartLimit = 4; // positions one value fills at most

struct t_qsysexfill {
    lw::Box box;
    t_atom templ[kSize]; // an int byte, or a symbol: a placeholder's name
    t_atom data[kSize];  // ints: the byte, or the value last filled in
    t_symbol* names[kSize];
    long count;
    long namecount;
    t_atom_long lohi;
    t_atom_long width;
    t_atom_long mask;
    void* outlet;
};

// A hex literal of two characters or more gives the byte of its first two;
// every symbol longer than one character is posted as it is tested.
bool byte_literal(t_symbol* s, t_atom_long* v)
{
    long n = (long)std::strlen(s->s_name);
    if (n > 1)
        object_post(nullptr, "strlen %ld", n);
    if (n < 2 || !lw::hex_literal(s->s_name, v))
        return false;
    *v = lw::hex_pair(s->s_name);
    return true;
}

t_atom_long value_of(const t_atom& a)
{
    t_atom_long v = 0;
    if (a.a_type == A_SYM)
        return byte_literal(atom_getsym(&a), &v) ? v : 0;
    return atom_getlong(&a);
}

// v shifted right by the part width, arithmetic, defined for any width.
t_atom_long shifted(t_atom_long v, t_atom_long width)
{
    if (width <= 0)
        return v;
    if (width >= 32)
        return v < 0 ? -1 : 0;
    return v >> width;
}

void fill(t_qsysexfill* x, t_symbol* name, t_atom_long v)
{
    long left = kPartLimit;
    for (long i = 0; i < x->count && left > 0; i++) {
        long k = x->lohi ? i : x->count - 1 - i;
        if (x->templ[k].a_type != A_SYM || atom_getsym(&x->templ[k]) != name)
            continue;
        x->data[k] = lw::along(v & x->mask);
        v = shifted(v, x->width);
        left--;
    }
}

void fill_first(t_qsysexfill* x, t_atom_long v)
{
    if (x->namecount > 0)
        fill(x, x->names[0], v);
}

void in_int(t_qsysexfill* x, t_atom_long v) { fill_first(x, v); }
void in_float(t_qsysexfill* x, double f) { fill_first(x, lw::trunc_long(f)); }

void in_list(t_qsysexfill* x, t_symbol*, long argc, t_atom* argv)
{
    for (long k = 0; k < argc && k < x->namecount; k++)
        fill(x, x->names[k], value_of(argv[k]));
}

// The selector names the first value; after it, each symbol names the atom
// that follows it.
void in_anything(t_qsysexfill* x, t_symbol* s, long argc, t_atom* argv)
{
    if (argc < 1)
        return;
    fill(x, s, value_of(argv[0]));
    for (long i = 1; i + 1 < argc; i++) {
        if (argv[i].a_type != A_SYM)
            continue;
        fill(x, atom_getsym(&argv[i]), value_of(argv[i + 1]));
        i++;
    }
}

void bang(t_qsysexfill* x)
{
    for (long i = 0; i < x->count; i++)
        outlet_int(x->outlet, x->data[i].a_w.w_long);
}

void lohi(t_qsysexfill* x) { x->lohi = 1; }
void hilo(t_qsysexfill* x) { x->lohi = 0; }

void nibble(t_qsysexfill* x, t_atom_long n)
{
    x->width = n;
    // 2 to the power n, minus 1, kept in 8 bits
    x->mask = n <= 0 ? 0 : n >= 8 ? 255 : (1 << n) - 1;
}

void clear(t_qsysexfill* x)
{
    for (long i = 0; i < x->count; i++)
        if (x->templ[i].a_type == A_SYM)
            x->data[i] = lw::along(0);
}

bool create(t_qsysexfill* x, lw::Args& a)
{
    x->lohi = 1;
    nibble(x, 7);
    x->count = lw::fit(a.argc, kSize);
    for (long i = 0; i < x->count; i++) {
        const t_atom& arg = a.argv[i];
        t_atom_long v = 0;
        if (arg.a_type != A_SYM || byte_literal(atom_getsym(&arg), &v)) {
            if (arg.a_type != A_SYM)
                v = atom_getlong(&arg);
            x->templ[i] = lw::along(v);
            x->data[i] = lw::along(v);
            continue;
        }
        t_symbol* name = atom_getsym(&arg);
        x->templ[i] = arg;
        x->data[i] = lw::along(0);
        bool known = false;
        for (long k = 0; k < x->namecount && !known; k++)
            known = x->names[k] == name;
        if (!known) {
            x->names[x->namecount++] = name;
            object_post(nullptr, "name %ld  %s  ", (long)arg.a_w.w_sym, name->s_name);
        }
    }
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qsysexfill> c("qsysexfill",
                              "A byte template whose named placeholders are filled with values split into 7-bit parts.");
    c.inlet("Member to set, or bang to output", "Values for the placeholders, or bang to send the bytes.");
    c.outlet(&t_qsysexfill::outlet, "Data with changed members");
    c.arg("template", "bytes (ints, or hexadecimal symbols such as F0h) and placeholder names (other symbols)");
    c.message("bang", bang, "Sends every byte of the template in order, one int at a time.");
    c.message("int", in_int, "Fills the first placeholder name with the value.");
    c.message("float", in_float, "As int, truncated.");
    c.message("list", in_list, "Member k fills placeholder name k.");
    c.message("anything", in_anything,
              "The selector names a placeholder and the first argument is its value; after it, each symbol names "
              "the value that follows it.");
    c.message("loHi", lohi, "A value's low part goes to the first position of its name (the start).");
    c.message("hiLo", hilo, "A value's high part goes to the first position of its name.");
    c.message("nibble", nibble, "The part width in bits (7 at the start); the part mask is 2 to that power, minus 1, in 8 bits.",
              lw::optional);
    c.message("clear", clear, "Every placeholder's value becomes 0.");
    c.create(create);
    return c.finish();
}
