// qbinlist: an integer as a list of its bits, most significant first.
#include "../bits.h"

namespace {

// The cap sizes both the out and masks arrays; nbits is always held within 1 to kMaxBits, so every
// loop over nbits stays inside them.
constexpr t_atom_long kMaxBits = 64;

struct t_qbinlist {
    lw::Box box;
    t_atom out[kMaxBits];
    t_atom_long nbits;
    // Index 0 holds the mask of the highest shown position: with nbits 8, masks[0] is
    // bits::mask(7) and masks[7] is bits::mask(0).
    uint32_t masks[kMaxBits];
    void* outlet;
};

void set_bits(t_qbinlist* x, t_atom_long n)
{
    x->nbits = n;
    for (t_atom_long i = 0; i < n; i++)
        x->masks[i] = bits::mask(n - 1 - i);
}

void in_int(t_qbinlist* x, t_atom_long v)
{
    // The right inlet only sets the bit count; a value outside 1 to kMaxBits leaves the previous
    // count and masks in place.
    if (lw::inlet(x)) {
        if (v >= 1 && v <= kMaxBits)
            set_bits(x, v);
        return;
    }
    // One bit goes out as a plain int rather than a one-member list.
    if (x->nbits == 1) {
        outlet_int(x->outlet, bits::test(v, x->masks[0]));
        return;
    }
    for (t_atom_long i = 0; i < x->nbits; i++)
        x->out[i] = lw::along(bits::test(v, x->masks[i]));
    outlet_list(x->outlet, nullptr, x->nbits, x->out);
}

bool create(t_qbinlist* x, lw::Args& a)
{
    // Only an int first argument counts; a float or symbol falls back to 8, and unlike the right
    // inlet the value is clamped rather than ignored, so 100 gives 64 and 0 gives 1.
    t_atom_long n = a.argc > 0 && a.argv[0].a_type == A_LONG ? a.argv[0].a_w.w_long : 8;
    set_bits(x, n < 1 ? 1 : n > kMaxBits ? kMaxBits : n);
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qbinlist> c("qbinlist", "An integer as a list of 0s and 1s, most significant bit first.");
    c.inlet("Int", "The integer to show.");
    c.inlet("number of bits to show", "1 to 64; other values are ignored.");
    c.outlet(&t_qbinlist::outlet, "list of bits, msb first");
    c.arg("bits", "the number of bits shown (1 to 64, default 8)");
    c.message("int", in_int,
              "Left: sends the bits (an int when one is shown). Right: the number of bits, 1 to 64; bits 31 and "
              "up all show the sign bit.",
              lw::at_every_inlet);
    c.create(create);
    return c.finish();
}
