// qdelay: a delay line counted in items, not time: each outlet sends the
// item that arrived a fixed number of items earlier.
#include "object.h"

#include <cstring>

namespace {

// Delays from 0 to 1023 always name one of the last 1024 items, counting the present one as delay
// 0.
constexpr t_atom_long kRing = 1024;
constexpr long kMaxTaps = 32;

struct t_qdelay {
    lw::Box box;
    // Fixed in create and equal to the number of outlets; taps beyond it are never read.
    t_atom_long ntaps;
    t_atom ring[kRing]; // A_NOTHING: empty
    t_atom_long taps[kMaxTaps]; // negative: off
    // The slot the next item fills, always within 0 to kRing-1.
    t_atom_long write;
    void* outlets[kMaxTaps]; // left to right
};

// A symbol goes out as a message with that selector and no arguments.
void out(void* o, const t_atom& a)
{
    if (a.a_type == A_SYM)
        outlet_anything(o, atom_getsym(&a), 0, nullptr);
    else
        lw::out_atom(o, a); // an empty slot sends nothing
}

void item(t_qdelay* x, const t_atom& a)
{
    // The item is stored before the taps read, so a delay of 0 sends the item that just arrived.
    t_atom_long w = x->write;
    x->ring[w] = a;
    x->write = (w + 1) % kRing;
    // Taps are scanned from the last to the first, so the rightmost outlet sends first.
    for (t_atom_long j = x->ntaps - 1; j >= 0; j--) {
        t_atom_long d = x->taps[j];
        if (d >= 0)
            out(x->outlets[j], x->ring[((w - d) % kRing + kRing) % kRing]);
    }
}

// Anything outside -1 to 1023 is rejected, and the tap keeps its old delay.
bool tap_delay(t_atom_long n) { return n >= -1 && n < kRing; }

void in_int(t_qdelay* x, t_atom_long n)
{
    if (lw::inlet(x) == 0)
        item(x, lw::along(n));
    else if (tap_delay(n))
        x->taps[0] = n;
}

void in_float(t_qdelay* x, double f) { item(x, lw::afloat(f)); }
// Neither float nor bang checks the inlet, so at the right inlet they still push an item.
void bang(t_qdelay* x) { item(x, lw::anothing()); }

// At the left its first member is the item; at the right its int members are
// the delays of the first taps, each held to -1 .. 1023 like a single int.
void in_list(t_qdelay* x, t_symbol*, long argc, t_atom* argv)
{
    if (lw::inlet(x) == 0) {
        // An empty list pushes an empty item; members after the first are dropped.
        item(x, argc > 0 ? argv[0] : lw::anothing());
        return;
    }
    // Members beyond the tap count are ignored, and any member that is not a valid int leaves its
    // tap as it was.
    for (long i = 0; i < argc && i < x->ntaps; i++)
        if (argv[i].a_type == A_LONG && tap_delay(argv[i].a_w.w_long))
            x->taps[i] = argv[i].a_w.w_long;
}

void in_anything(t_qdelay* x, t_symbol* s, long, t_atom*) { item(x, lw::asym(s)); }

void clear(t_qdelay* x)
{
    // Only the items are emptied; the tap delays stay.
    x->write = 0;
    for (t_atom& a : x->ring)
        a = lw::anothing();
}

bool create(t_qdelay* x, lw::Args& a)
{
    x->ntaps = a.argc > 0 ? lw::fit(a.argc, kMaxTaps) : 1;
    for (t_atom_long j = 0; j < x->ntaps; j++) {
        // Any int below 1024 is accepted here, including those below -1. A negative delay never
        // sends, because item skips d < 0.
        bool given = j < a.argc && a.argv[j].a_type == A_LONG && a.argv[j].a_w.w_long < kRing;
        x->taps[j] = given ? a.argv[j].a_w.w_long : -1;
    }
    // Outlets are made from the last tap back, so that outlets[0] ends up leftmost, as the field
    // says.
    for (t_atom_long j = x->ntaps - 1; j >= 0; j--)
        x->outlets[j] = outlet_new(x, nullptr);
    clear(x);
    return true;
}

void assist(t_qdelay* x, void*, long kind, long index, char* s)
{
    if (kind == ASSIST_INLET) {
        lw::assist_copy(s, index == 0 ? "Item to release later." : "how much later.");
        return;
    }
    char text[] = "Item delayed    ticks.";
    t_atom_long d = index >= 0 && index < x->ntaps ? x->taps[index] : -1;
    // The digits fill the two middle blanks: a delay of 7 gives "Item delayed  7  ticks." and 42
    // gives "Item delayed 42  ticks.". An off tap keeps the blanks.
    if (d >= 0) {
        text[14] = (char)('0' + d % 10);
        if (d >= 10)
            text[13] = (char)('0' + d / 10 % 10);
    }
    lw::assist_copy(s, text);
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qdelay> c("qdelay", "A multi-tap delay line counted in items: each outlet sends the item from so many items back.");
    c.inlet("Item to release later.", "Every message is an item: a number, a list's first member, a selector; bang an empty one.");
    c.inlet("how much later.", "An int sets tap 0's delay (-1 .. 1023, -1 off); a list the delays of the first taps.");
    c.outlet_text("Item delayed    ticks.", "One outlet per tap, the tap's delay in the text.");
    c.outlets_vary("one per argument (at most 32); one without arguments");
    c.arg("delays", "one tap per argument: an int below 1024 is its delay in items; anything else is off");
    c.message("int", in_int, "Left: an item. Right: tap 0's delay, -1 to 1023.", lw::at_every_inlet);
    c.message("float", in_float, "An item (at either inlet).", lw::at_every_inlet);
    c.message("bang", bang, "An empty item: the line moves, and taps that reach it send nothing.", lw::at_every_inlet);
    c.message("list", in_list, "Left: its first member is an item. Right: the delays of the first taps.", lw::at_every_inlet);
    c.message("anything", in_anything, "Its selector is an item (at either inlet).", lw::at_every_inlet);
    c.message("clear", clear, "Empties the line.", lw::at_every_inlet);
    c.create(create);
    c.assist(assist);
    return c.finish();
}
