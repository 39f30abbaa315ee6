// qcellular: a one-dimensional, three-state, totalistic cellular automaton
// on a ring of up to 4096 cells. Each bang computes the next generation and
// reports the live cells within a range, by state, then how many live.
#include "object.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr t_atom_long kCells = 4096;

struct t_qcellular {
    lw::Box box;
    uint8_t cells[2][kCells]; // two generations, states 0, 1, 2
    int8_t rules[8];          // the new state for a neighbourhood sum
    t_atom_long width;
    t_atom_long low, high; // positions reported
    t_atom_long current;   // which generation is the present one
    t_atom_long live;
    void* total;
    void* twos;
    void* ones;
};

uint8_t* now_cells(t_qcellular* x) { return x->cells[x->current]; }

void generation(t_qcellular* x)
{
    const uint8_t* src = x->cells[x->current];
    x->current = 1 - x->current;
    uint8_t* dst = x->cells[x->current];
    x->live = 0;
    t_atom_long w = x->width;
    for (t_atom_long i = 0; i < w; i++) {
        t_atom_long left = i == 0 ? w - 1 : i - 1, right = i == w - 1 ? 0 : i + 1;
        int8_t s = x->rules[src[left] + src[i] + src[right]];
        dst[i] = (uint8_t)s;
        if (s == 0)
            continue;
        x->live++;
        if (i >= x->low && i <= x->high)
            outlet_int(s == 1 ? x->ones : x->twos, i);
    }
    outlet_int(x->total, x->live);
}

// A cell outside the ring is in neither generation's run: it is kept in both,
// so that it is there whichever generation is present when the ring grows.
void put(t_qcellular* x, t_atom_long n, uint8_t s)
{
    if (n < 0 || n >= kCells)
        return;
    now_cells(x)[n] = s;
    if (n >= x->width)
        x->cells[1 - x->current][n] = s;
}

void read(t_qcellular* x, t_atom_long n)
{
    if (x->width == 0)
        return;
    t_atom_long i = n < 0 ? x->width - 1 : n >= x->width ? 0 : n;
    uint8_t s = now_cells(x)[i];
    if (s)
        outlet_int(s == 1 ? x->ones : x->twos, n);
}

void in_int(t_qcellular* x, t_atom_long n)
{
    if (lw::inlet(x)) {
        read(x, n);
        return;
    }
    put(x, n, 1);
    outlet_int(x->ones, n);
}

void seed(t_qcellular* x, t_atom_long p, t_atom_long s)
{
    s = s < 0 ? 0 : s > 2 ? 2 : s;
    put(x, p, (uint8_t)s);
    if (s)
        outlet_int(s == 1 ? x->ones : x->twos, p);
}

// Eight base-3 digits, least significant first; a negative number has none: ignored.
void setrules(t_qcellular* x, t_atom_long n)
{
    if (n < 0)
        return;
    for (int k = 0; k < 8; k++) {
        x->rules[k] = (int8_t)(n % 3);
        n /= 3;
    }
}

// Cells given up by a narrower ring are dead if it widens again.
void width(t_qcellular* x, t_atom_long n)
{
    if (n < 0)
        return;
    t_atom_long w = n < kCells ? n : kCells;
    if (w < x->width)
        for (int g = 0; g < 2; g++)
            std::memset(x->cells[g] + w, 0, (size_t)(x->width - w));
    x->width = w;
}

void range(t_qcellular* x, t_atom_long a, t_atom_long b)
{
    t_atom_long lo = a < b ? a : b, hi = a < b ? b : a;
    x->low = lo < 0 ? 0 : lo;
    x->high = hi < 0 ? 0 : hi;
}

void clear(t_qcellular* x) { std::memset(x->cells, 0, sizeof x->cells); }

bool create(t_qcellular* x, lw::Args& a)
{
    x->width = 128;
    x->high = kCells;
    if (a.argc >= 1 && a.argv[0].a_type == A_LONG) {
        // the low 16 bits, as a 16-bit number, within the ring's room
        t_atom_long w = (int16_t)(uint16_t)(a.argv[0].a_w.w_long & 0xffff);
        x->width = w < 0 ? 0 : w > kCells ? kCells : w;
    }
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qcellular> c("qcellular", "A one-dimensional, three-state, totalistic cellular automaton on a ring "
                                          "of up to 4096 cells, one generation per bang.");
    c.inlet("bang for next generation, int sets point.", "bang: the next generation; an int makes that cell live.");
    c.inlet("point to read", "An int reads that cell: its position goes out by its state, if live.");
    c.outlet(&t_qcellular::total, "Total live cells", lw::OutletKind::Any, "How many cells live, after the scan.");
    c.outlet(&t_qcellular::twos, "live cells itered", lw::OutletKind::Any, "Positions of state-2 cells.");
    c.outlet(&t_qcellular::ones, "live cells itered", lw::OutletKind::Any, "Positions of state-1 cells.");
    c.arg("width", "the number of cells in the ring; default 128, at most 4096");
    c.message("bang", generation, "The next generation: live positions in the range as they are found, then the "
                                  "total.");
    c.message("int", in_int, "Left: cell n becomes 1 (sent on the right); right: reads cell n.", lw::at_every_inlet);
    c.message("seed", seed, "p s: cell p gets state s (0 to 2).");
    c.message("setrules", setrules, "The rules as a base-3 number: digit k is the new state for a sum of k.");
    c.message("width", width, "The number of cells in the ring (at most 4096).");
    c.message("range", range, "a b: the positions reported, either way round.");
    c.message("clear", clear, "Every cell dead.");
    c.no_banner();
    c.create(create);
    return c.finish();
}
