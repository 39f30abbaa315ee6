// qoctet (also qoctets): up to 32 inlets, each setting one bit of an
// integer built on a base value.
#include "../bits.h"
#include "hexsym.h"

namespace {

constexpr t_atom_long kMaxBits = 32;

struct t_qoctet {
    lw::Box box;
    t_atom_long base;
    // Inlet i writes input[nbits - 1 - i]: with 8 bits the left inlet (0) sets bit 7 and the
    // rightmost (7) sets bit 0.
    t_atom_long input[kMaxBits]; // by bit position
    t_atom_long result;
    t_atom_long immediate;
    t_atom_long nbits;
    void* outlet;
};

// An int, a float truncated, or a symbol read as hexadecimal.
t_atom_long base_of(const t_atom& a)
{
    if (a.a_type == A_SYM)
        return lw::hex_loose(atom_getsym(&a)->s_name);
    return atom_getlong(&a);
}

long bit_count(const lw::Args& a)
{
    // The bit count is read only with two or more arguments and an int first; a lone argument is
    // the base, so "5" gives 8 bits on base 5 and "16 5" gives 16 bits on base 5.
    if (a.argc < 2 || a.argv[0].a_type != A_LONG)
        return 8;
    t_atom_long n = a.argv[0].a_w.w_long;
    return n < 1 ? 1 : n > kMaxBits ? kMaxBits : n;
}

void send(t_qoctet* x)
{
    // Each stored value is ORed in unreduced at its position: base 16 with input[0] 1 gives 17,
    // and 3 stored at bit 6 sets bits 6 and 7.
    uint32_t v = (uint32_t)x->base;
    for (t_atom_long k = 0; k < x->nbits; k++)
        v |= (uint32_t)x->input[k] << (k % 32);
    x->result = (t_atom_long)v;
    outlet_int(x->outlet, x->result);
}

void hot_or_held(t_qoctet* x)
{
    // The left inlet always sends; the others send only while immediate is nonzero.
    if (lw::inlet(x) == 0 || x->immediate)
        send(x);
}

void in_int(t_qoctet* x, t_atom_long v)
{
    // Positions beyond nbits are ignored, but the inlet's hot or cold rule still applies.
    t_atom_long i = lw::inlet(x);
    if (i >= 0 && i < x->nbits)
        x->input[x->nbits - 1 - i] = v;
    hot_or_held(x);
}

// The float is truncated, then handled as an int at the same inlet.
void in_float(t_qoctet* x, double f) { in_int(x, lw::trunc_long(f)); }

// The last of the first N members is bit 0; positions the list does not
// reach become 0.
void in_list(t_qoctet* x, t_symbol*, long argc, t_atom* argv)
{
    long n = lw::fit(argc, x->nbits);
    // Every position is zeroed first, so bits a short list does not reach become 0 rather than
    // keeping earlier values.
    for (t_atom_long k = 0; k < x->nbits; k++)
        x->input[k] = 0;
    for (long k = 0; k < n; k++) {
        // With 8 bits, the list 1 0 1 sets input[0] to 1, input[1] to 0 and input[2] to 1, giving
        // base OR 5.
        const t_atom& a = argv[n - 1 - k];
        x->input[k] = a.a_type == A_LONG ? a.a_w.w_long : 0;
    }
    hot_or_held(x);
}

void clear(t_qoctet* x)
{
    // All kMaxBits slots are zeroed, not only the first nbits; the base is untouched and nothing
    // is sent.
    for (t_atom_long& b : x->input)
        b = 0;
}

// Bang sends from any inlet, whatever immediate is.
void bang(t_qoctet* x) { send(x); }

void set(t_qoctet* x, t_symbol*, long argc, t_atom* argv)
{
    // Without an argument the base becomes 0; the bits are cleared as well, and nothing is sent.
    x->base = argc > 0 ? base_of(argv[0]) : 0;
    clear(x);
}

void immediate(t_qoctet* x, t_atom_long n) { x->immediate = n; }

bool create(t_qoctet* x, lw::Args& a)
{
    x->nbits = bit_count(a);
    // One argument is the base; with two or more the first is the bit count and the second the
    // base.
    if (a.argc == 1)
        x->base = base_of(a.argv[0]);
    else if (a.argc >= 2)
        x->base = base_of(a.argv[1]);
    return true;
}

void assist(t_qoctet* x, void*, long kind, long index, char* s)
{
    // The inlet's text uses the same reversal as in_int, so it names the bit that inlet actually
    // sets.
    if (kind == ASSIST_INLET)
        bits::assist_number(s, "sets bit ", x->nbits - 1 - index);
    else
        lw::assist_copy(s, index == 0 ? "Value with bits set. " : "default");
}

// Every inlet is hot in immediate mode; otherwise only the left one.
void inletinfo(t_qoctet* x, void*, long index, char* t) { *t = index != 0 && !x->immediate; }

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qoctet> c("qoctet", "Builds an integer from up to 32 bits, one inlet each, on a base value.");
    c.alias("qoctets");
    c.inlet("sets bit 7", "The highest bit (of eight by default); the left inlet sends the result.");
    c.inlet("sets bit 6", "The lower bits, down to bit 0 at the rightmost inlet.");
    c.inlets_from_args(bit_count, "one per bit: the first of two or more arguments (1 to 32, default 8)");
    c.outlet(&t_qoctet::outlet, "Value with bits set. ");
    c.arg("bits", "with two or more arguments, the number of bits and inlets (1 to 32, default 8)");
    c.arg("base", "the bits every result starts from: an int, or hexadecimal digits and a final h (FFh)");
    c.message("int", in_int,
              "Sets the bit of this inlet to the value (not reduced to 0 or 1: 3 sets two bits); the left inlet, "
              "or any in immediate mode, sends base OR the bits.",
              lw::at_every_inlet);
    c.message("float", in_float, "As int, truncated.", lw::at_every_inlet);
    c.message("list", in_list,
              "The first N members set the bits, the last one bit 0; the others become 0; non-ints count 0.",
              lw::at_every_inlet);
    c.message("bang", bang, "Sends the result.", lw::at_every_inlet);
    c.message("set", set, "Sets the base (int or hexadecimal symbol, 0 without) and clears the bits; no output.",
              lw::at_every_inlet);
    c.message("immediate", immediate, "Nonzero makes every inlet send the result.", lw::optional_at_every_inlet);
    c.message("clear", clear, "Clears the bits (the base stays); no output.", lw::at_every_inlet);
    c.create(create);
    c.assist(assist);
    c.inletinfo(inletinfo);
    return c.finish();
}
