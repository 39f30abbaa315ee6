// The sorted ranking picks what N plain passes over the list pick, in the
// same order, for lists full of ties, whole and cut-off floats, NaN, symbols
// and the ends of the int range; in both directions.
#include "rank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// N passes, each from the start value, leaving out what was picked.
std::vector<long> plain_rounds(const std::vector<t_atom>& a, long want, int sign, bool positive_only)
{
    // With positive_only, every number of 0 or below is marked as already picked before the first
    // round, so no round can pick it; symbols are not marked by this step.
    long n = (long)a.size();
    std::vector<bool> out(n, false);
    if (positive_only)
        for (long k = 0; k < n; k++)
            out[k] = lw::isnum(a[k]) && rank::value(a[k]) <= 0;
    std::vector<long> got;
    for (long r = 0; r < want; r++) {
        // Each round starts from an Extreme built from the int 2147483647 with the sign matching
        // the direction, and a member replaces the current pick only when beaten_by says it beats
        // it.
        rank::Extreme e = rank::Extreme::of((t_atom_long)(sign > 0 ? -2147483647 : 2147483647));
        long c = -1;
        for (long k = 0; k < n; k++)
            if (!out[k] && e.beaten_by(a[k], sign)) {
                e = rank::Extreme::of(a[k]);
                c = k;
            }
        // When no remaining member beats the start, c stays -1 and the rounds stop, so got can
        // hold fewer than want positions.
        if (c < 0)
            break;
        got.push_back(c);
        out[c] = true;
    }
    return got;
}

std::vector<long> sorted_rounds(const std::vector<t_atom>& a, long want, int sign, bool positive_only)
{
    long n = (long)a.size();
    std::vector<t_atom> order(n), byplace(n), taken(n), found(n);
    // The three scratch arrays and found each hold n atoms; extreme_rounds returns how many
    // positions it wrote, and each is read back from found as an int word.
    rank::RoundScratch s{order.data(), byplace.data(), taken.data()};
    long k = rank::extreme_rounds(a.data(), n, want, sign, positive_only, s, found.data());
    std::vector<long> got;
    for (long i = 0; i < k; i++)
        got.push_back(found[i].a_w.w_long);
    return got;
}

t_atom member(std::mt19937& rng, t_atom sym)
{
    // Halves, fractions and both signed zeros make ties and values that lie between whole numbers;
    // ends holds the ints at and next to both ends of the 32-bit range.
    static const float odd[] = {-0.5f, -0.3f, -1.7f, -2.5f, 0.25f, 2.5f, 1.5f, -0.0f, 0.0f};
    static const t_atom_long ends[] = {-2147483647 - 1, -2147483647, 2147483647, 2147483646};
    // Ten cases with equal weight: cases 0 to 5 take one each, and the default covers the other
    // four, giving ints from -4 to 4.
    switch (rng() % 10) {
    case 0:
        return lw::afloat(odd[rng() % 9]);
    case 1:
        return lw::afloat((int)(rng() % 9) - 4.0);
    case 2:
        return lw::afloat((int)(rng() % 17) * 0.5 - 4.0);
    case 3:
        return rng() % 4 ? lw::afloat((double)(rng() % 1000) / 100.0 - 5.0) : lw::afloat(NAN);
    case 4:
        // Two times in three this is the shared symbol atom; otherwise it is one of the range-end
        // ints.
        return rng() % 3 ? sym : lw::along(ends[rng() % 4]);
    case 5:
        return lw::afloat(rng() % 2 ? -3e9 : 3e9);
    default:
        return lw::along((t_atom_long)(rng() % 9) - 4);
    }
}

TEST(ExtremeRounds, AgreeWithPlainPasses)
{
    std::mt19937 rng(7);
    t_atom sym;
    sym.a_type = A_SYM;
    sym.a_w.w_sym = 1;
    long compared = 0;
    for (int trial = 0; trial < 20000; trial++) {
        long n = 1 + (long)(rng() % 24);
        std::vector<t_atom> a(n);
        for (auto& m : a)
            m = member(rng, sym);
        long want = 1 + (long)(rng() % n);
        for (int sign : {+1, -1})
            for (bool pos : {false, true}) {
                // positive_only is only run with sign +1, so each trial makes three comparisons:
                // 20000 trials times 3 gives the 60000 checked at the end.
                if (pos && sign < 0)
                    continue;
                auto plain = plain_rounds(a, want, sign, pos);
                auto sorted = sorted_rounds(a, want, sign, pos);
                ASSERT_EQ(plain, sorted) << "trial " << trial << " sign " << sign;
                compared++;
            }
    }
    EXPECT_EQ(compared, 60000);
}

} // namespace
