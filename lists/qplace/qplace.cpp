// qplace: a list of integers of a set length whose positions are set to a
// value, or counted up when the value is 0.
#include "../gather.h"

#include <cstdint>

namespace {

constexpr t_atom_long kDefaultLength = 12;

struct t_qplace {
    lw::Box box;
    lw::Buffer items; // int atoms only
    t_atom_long length; // 1 to maxlistsize (0 only when maxlistsize is 0)
    t_atom_long value;
    void* outlet;
    void* unused; // the right outlet never sends
};

// Clamps a requested length into 1 .. size. For example, 0 or -3 gives 1, and 20 with size 16
// gives 16. When size is 0 the result is 0, which place then treats as no list.
t_atom_long fit_length(t_atom_long n, t_atom_long size)
{
    if (n < 1)
        n = 1;
    return n > size ? size : n;
}

// Wrapped into 0 .. length - 1: -1 is the last position.
void place(t_qplace* x, t_atom_long p)
{
    // Guards the modulo below against a zero divisor.
    if (x->length <= 0)
        return;
    // C++ % keeps the sign of p, so a negative remainder needs the length added. With length 12, p
    // = -13 gives -1 and then 11, and p = 25 gives 1.
    p %= x->length;
    if (p < 0)
        p += x->length;
    t_atom* item = &x->items.atoms[p];
    t_atom_long v = atom_getlong(item);
    // A nonzero value overwrites the item. Value 0 instead adds one to it, so naming a position
    // again counts how often it was named.
    if (x->value != 0)
        atom_setlong(item, x->value);
    else if (v < INT32_MAX) // a count stops at the largest int
        atom_setlong(item, v + 1);
}

void in_int(t_qplace* x, t_atom_long n)
{
    // Any inlet past the middle one is taken as the length inlet.
    switch (lw::inlet(x)) {
    case 0:
        place(x, n);
        break;
    case 1:
        x->value = n;
        break;
    default:
        // Only the length changes here. This code leaves the items beyond it as they are, so
        // raising the length again shows their old values.
        x->length = fit_length(n, x->box.maxlistsize);
    }
}

void in_float(t_qplace* x, double f) { in_int(x, lw::trunc_long(f)); }

// Every number is a position, at whichever inlet the list arrives.
void in_list(t_qplace* x, t_symbol*, long argc, t_atom* argv)
{
    // At most maxlistsize members are read. Non-numbers are skipped, and floats go through
    // atom_getlong.
    long n = (long)lw::fit(argc, x->box.maxlistsize);
    for (long i = 0; i < n; i++)
        if (lw::isnum(argv[i]))
            place(x, atom_getlong(&argv[i]));
}

// Sends only the first length items, although the buffer holds maxlistsize of them.
void bang(t_qplace* x) { lw::out_single_or_list(x->outlet, x->length, x->items.atoms); }

// Zeroes the whole buffer, not just the first length items, and leaves length and value unchanged.
void clear(t_qplace* x) { lw::buffer_setall(x->items, x->box.maxlistsize, lw::along(0)); }

// When maxlistsize changes, the length is clamped into the new size so that bang and place stay
// inside the buffer.
void resized(t_qplace* x, t_atom_long, t_atom_long size) { x->length = fit_length(x->length, size); }

bool create(t_qplace* x, lw::Args& a)
{
    // A float length argument is not taken, so the default 12 is used instead; likewise a non-int
    // value argument gives 1.
    bool haslength = a.argc > 0 && a.argv[0].a_type == A_LONG;
    x->length = fit_length(haslength ? atom_getlong(&a.argv[0]) : kDefaultLength, a.size);
    x->value = a.argc > 1 && a.argv[1].a_type == A_LONG ? atom_getlong(&a.argv[1]) : 1;
    return true;
}

void assist(t_qplace* x, void* b, long kind, long index, char* s)
{
    // The left outlet's hover text is built from the current value, so it names that value rather
    // than the fixed 1 of the declared label.
    if (kind == ASSIST_OUTLET && index == 0)
        gather::three_digits(s, "List of ", x->value, true, "s and 0s");
    else
        lw::box_assist(x, b, kind, index, s);
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qplace> c("qplace", "Makes a list of integers of a set length whose positions are set to a value "
                                    "or counted.");
    c.inlet("Positions to set.", "A position (wrapped into the length) gets the value, or counts up with value 0.");
    c.inlet("Value to set.", "The value positions get; 0 counts how often each is named.");
    c.inlet("Length of output list.", "The length, 1 to maxlistsize.");
    c.outlet(&t_qplace::outlet, "List of 1s and 0s", lw::OutletKind::Any,
             "The first length items (the value in the text).");
    c.outlet(&t_qplace::unused, "default", lw::OutletKind::Any, "Sends nothing.");
    c.arg("length", "the list length, an int (default 12)");
    c.arg("value", "the value, an int (default 1)");
    c.listsize();
    c.buffer(&t_qplace::items, lw::along(0));
    c.message("int", in_int, "Left: a position to set; middle: the value; right: the length.",
              lw::at_every_inlet);
    c.message("float", in_float, "Truncated, then as an int at that inlet.", lw::at_every_inlet);
    c.message("list", in_list, "Each member a position to set, at any inlet.", lw::at_every_inlet);
    c.message("bang", bang, "Sends the first length items.", lw::at_every_inlet);
    c.message("dump", bang, "Sends the first length items.", lw::at_every_inlet);
    c.message("clear", clear, "Every item becomes 0.", lw::at_every_inlet);
    c.create(create);
    c.resized(resized);
    c.assist(assist);
    return c.finish();
}
