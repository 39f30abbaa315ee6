// qnearest answers as a plain pass over the stored list does (best distance
// starting at 1e9, strictly smaller replacing), on random lists full of
// ties, huge and tiny floats, infinities, NaN and symbols; and answering
// allocates nothing after creation.
#include "lwhost.h"
#include "newcount.h"
#include "testbox.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// The last output of each outlet: positions from the left, values from the right.
std::vector<t_atom> g_values, g_positions;

void record(t_object*, long outlet, t_symbol* sel, long argc, const t_atom* argv)
{
    // Each output first empties its vector, so an output with any other selector leaves it empty.
    auto& v = outlet == 0 ? g_positions : g_values;
    v.clear();
    if (sel == gensym("int") || sel == gensym("float") || sel == gensym("list"))
        v.assign(argv, argv + argc);
}

t_object* make(std::vector<t_atom> args) { return testbox::make("qnearest", args, record); }

// Only a strictly smaller distance replaces the best, so the first of tied members wins. Distances
// of 1e9 or more, or NaN, never replace, and the answer stays 0. For stored 2 4 and v 3, both lie
// 1 away and position 0 wins.
long plain(const std::vector<t_atom>& stored, double v)
{
    double best = 1e9;
    long pos = 0;
    for (long i = 0; i < (long)stored.size(); i++) {
        if (stored[i].a_type != A_LONG && stored[i].a_type != A_FLOAT)
            continue;
        double d = std::fabs(atom_getfloat(&stored[i]) - v);
        if (d < best) {
            best = d;
            pos = i;
        }
    }
    return pos;
}

t_atom member(std::mt19937& rng)
{
    // Picked by rng() % 12, so any of the twelve can turn up.
    static const float odd[] = {1e30f, -1e30f, 1e-30f, 3e9f, -3e9f, INFINITY, -INFINITY, NAN, -0.0f, 0.0f, 1e9f, 16777217.0f};
    t_atom a;
    // Of eight cases, one is a symbol and one a special float. One gives quarter steps from -5 to
    // 5, one gives ints at the ends of the 32-bit range, and the other four give small ints from
    // -5 to 5.
    switch (rng() % 8) {
    case 0:
        return {A_SYM, {.w_sym = gensym("x")->s_handle}};
    case 1:
        atom_setfloat(&a, odd[rng() % 12]);
        return a;
    case 2:
        atom_setfloat(&a, (int)(rng() % 41) * 0.25 - 5);
        return a;
    case 3:
        atom_setlong(&a, rng() % 2 ? 2147483647 - (t_atom_long)(rng() % 3) : -2147483647 - 1);
        return a;
    default:
        atom_setlong(&a, (t_atom_long)(rng() % 11) - 5);
        return a;
    }
}

TEST(Qnearest, AnswersAsAPlainPass)
{
    t_object* x = make({});
    ASSERT_NE(x, nullptr);
    std::mt19937 rng(3);
    for (int trial = 0; trial < 3000; trial++) {
        // n can be 0, so an empty stored list is tested too.
        long n = (long)(rng() % 30);
        std::vector<t_atom> stored(n);
        for (auto& m : stored)
            m = member(rng);
        lw_send(x, 1, gensym("list"), n, stored.data());
        long q = 1 + (long)(rng() % 20);
        std::vector<t_atom> probe(q);
        for (auto& m : probe)
            m = member(rng);
        lw_send(x, 0, gensym("list"), q, probe.data());
        ASSERT_EQ((long)g_positions.size(), q);
        for (long i = 0; i < q; i++) {
            long want = probe[i].a_type == A_SYM ? 0 : plain(stored, atom_getfloat(&probe[i]));
            t_atom_long got = g_positions[i].a_w.w_long;
            ASSERT_EQ(got, want) << "trial " << trial << " member " << i;
            // With nothing stored, the value sent is int 0, which stored[want] cannot supply, so
            // it is checked only when something is stored.
            if (n > 0) {
                ASSERT_TRUE(atom_identical(&g_values[i], &stored[want]));
            }
        }
        // A single float goes through the one-number path, which must agree with the list path.
        if (probe[0].a_type == A_FLOAT) {
            lw_send(x, 0, gensym("float"), 1, probe.data());
            t_atom_long got = g_positions[0].a_w.w_long;
            ASSERT_EQ(got, plain(stored, atom_getfloat(&probe[0])));
        }
    }
    lw_box_free(x);
}

TEST(Qnearest, LongListsWithoutAllocating)
{
    const long n = 40000;
    t_atom size[2];
    atom_setsym(&size[0], gensym("@maxlistsize"));
    atom_setlong(&size[1], n);
    t_object* x = make({size[0], size[1]});
    ASSERT_NE(x, nullptr);
    std::mt19937 rng(9);
    std::vector<t_atom> stored(n), probe(n);
    for (long i = 0; i < n; i++) {
        atom_setlong(&stored[i], (t_atom_long)(rng() % 5000));
        atom_setfloat(&probe[i], (rng() % 20000) * 0.25);
    }
    // Reserving now means record's assign does not allocate while the counts are being compared.
    g_values.reserve(n);
    g_positions.reserve(n);
    lw_memstats before = lw_memory();
    std::size_t news = lwtest::g_news;
    lw_send(x, 1, gensym("list"), n, stored.data());
    lw_send(x, 0, gensym("list"), n, probe.data());
    // Repeating the last input must not allocate either.
    lw_send(x, 0, gensym("bang"), 0, nullptr);
    EXPECT_EQ(lw_memory().allocations, before.allocations);
    EXPECT_EQ(lwtest::g_news, news);
    // Every 997th answer is checked, a sample of the 40000.
    for (long i = 0; i < n; i += 997) {
        t_atom_long got = g_positions[i].a_w.w_long;
        EXPECT_EQ(got, plain(stored, atom_getfloat(&probe[i])));
    }
    lw_box_free(x);
}

} // namespace
