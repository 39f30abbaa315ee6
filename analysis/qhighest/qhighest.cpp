// qhighest: the N largest members of a list with their positions, or the
// single largest, optionally as the middle of its plateau.
#include "../top.h"

namespace {

using top::Top;

constexpr top::Kind kind{+1, 0, false, true};

void in_list(Top* x, t_symbol*, long argc, t_atom* argv) { top::rank_list(x, argc, argv, kind); }
void in_int(Top* x, t_atom_long n) { top::single(x, lw::along(n)); }
void in_float(Top* x, double f) { top::single(x, lw::afloat(f)); }

// Only an int sets N at the right inlet; a float is ignored.
void right(Top* x, long, const t_atom& a)
{
    if (!rank::isint(a))
        return;
    top::set_howmany(x, a.a_w.w_long);
    object_post(nullptr, "howmany = % ld", (long)x->howmany);
}

void negatives(Top* x, t_atom_long n) { x->negatives = n; }

constexpr top::Decl decl{
    "qhighest",
    "Finds the largest members of a list and their positions.",
    "A list to rank; a number is itself at position 0.",
    right,
    "An int sets how many to find (below 1: one, as the middle of its plateau) and is posted.",
    "Positions of top values",
    "List of top values",
    in_int, in_float, in_list,
    "Ranks the list; a number goes out as itself at position 0.",
};

} // namespace

LW_EXT_MAIN
{
    return top::main(decl, [](lw::Class<Top>& c) {
        c.message("negatives", negatives, "Nonzero lets members of 0 and below count.", lw::optional_at_every_inlet);
    });
}
