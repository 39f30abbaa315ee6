// qlowest: the N smallest members of a list with their positions, or the
// single smallest, optionally as the middle of its plateau.
#include "../top.h"

namespace {

using top::Top;

constexpr top::Kind kind{-1, 2147483647, true, false};

void in_list(Top* x, t_symbol*, long argc, t_atom* argv) { top::rank_list(x, argc, argv, kind); }

// Only a number above 0 is taken as itself at position 0.
void in_int(Top* x, t_atom_long n)
{
    if (n > 0)
        top::single(x, lw::along(n));
}
void in_float(Top* x, double f)
{
    if (f > 0)
        top::single(x, lw::afloat(f));
}

void right(Top* x, long, const t_atom& a)
{
    if (lw::isnum(a))
        top::set_howmany(x, atom_getlong(&a));
}

constexpr top::Decl decl{
    "qlowest",
    "Finds the smallest members of a list and their positions.",
    "A list to rank; a number above 0 is itself at position 0.",
    right,
    "A number sets how many to find (below 1: one, as the middle of its plateau).",
    "Positions of lowest values",
    "List of lowest values",
    in_int, in_float, in_list,
    "Ranks the list; a number above 0 goes out as itself at position 0.",
};

} // namespace

LW_EXT_MAIN { return top::main(decl, [](lw::Class<Top>&) {}); }
