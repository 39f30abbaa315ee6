// qorder's sort gives what the bubble sort that defines its order gives, on
// random lists full of ties, mixed ints and floats (beyond 2^24 too), NaN and
// names alike over 32 characters; long lists sort stably; and sorting
// allocates nothing after creation.
#include "lwhost.h"
#include "newcount.h"
#include "testbox.h"
#include "rank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<t_atom> g_out;
long g_sends = 0;

void record(t_object*, long, t_symbol* sel, long argc, const t_atom* argv)
{
    g_sends++;
    g_out.clear();
    if (sel == gensym("int") || sel == gensym("float") || sel == gensym("list")) {
        g_out.assign(argv, argv + argc);
        return;
    }
    g_out.push_back(lw::asym(sel));
    g_out.insert(g_out.end(), argv, argv + argc);
}

t_object* make(std::vector<t_atom> args) { return testbox::make("qorder", args, record); }

bool same(const std::vector<t_atom>& a, const std::vector<t_atom>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); i++)
        if (!atom_identical(&a[i], &b[i]))
            return false;
    return true;
}

// The order by definition: passes from the end toward the front, swapping
// neighbours when the later is less.
void bubble(std::vector<t_atom>& a, bool cs)
{
    long n = (long)a.size();
    for (long i = 0; i + 1 < n; i++)
        for (long j = n - 1; j > i; j--)
            if (rank::order_cmp(a[j], a[j - 1], cs) < 0)
                std::swap(a[j], a[j - 1]);
}

t_atom member(std::mt19937& rng)
{
    static const char* names[] = {"a", "A", "b", "B", "ab", "Ab", "abc", "zz", "Zoë", "é",
                                  "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx1", "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX2",
                                  "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxy"};
    switch (rng() % 9) {
    case 8:
        return lw::afloat(NAN);
    case 0:
        return lw::asym(gensym(names[rng() % 14]));
    case 1:
        return lw::afloat((int)(rng() % 7) - 3.0);
    case 2:
        return lw::afloat((int)(rng() % 13) * 0.5 - 3.0);
    case 3:
        return rng() % 20 ? lw::along(16777214 + (t_atom_long)(rng() % 6)) : lw::afloat(NAN);
    case 4:
        return lw::afloat(16777214.0 + (double)(rng() % 6));
    default:
        return lw::along((t_atom_long)(rng() % 7) - 3);
    }
}

TEST(Qorder, SortsAsTheBubbleSortDoes)
{
    t_object* x = make({});
    ASSERT_NE(x, nullptr);
    std::mt19937 rng(11);
    long tangled = 0;
    for (int trial = 0; trial < 4000; trial++) {
        bool cs = rng() % 2;
        t_atom flag = lw::along(cs);
        lw_send(x, 0, gensym("casesensitive"), 1, &flag);
        long n = 2 + (long)(rng() % 40);
        std::vector<t_atom> a(n);
        for (auto& m : a)
            m = member(rng);
        // leave the big values out of most lists, so that both ways are
        // taken, and NaN out of some
        if (trial % 3)
            for (auto& m : a)
                if (std::fabs(rank::value(m)) > 1000 || (trial % 3 == 1 && std::isnan(rank::value(m))))
                    m = lw::along(1);
        tangled += rank::order_tangled(a.data(), n);
        std::vector<t_atom> want = a;
        bubble(want, cs);
        lw_send(x, 0, gensym("list"), n, a.data());
        ASSERT_TRUE(same(g_out, want)) << "trial " << trial;
    }
    EXPECT_GT(tangled, 100);
    lw_box_free(x);
}

TEST(Qorder, LongListsSortStablyWithoutAllocating)
{
    const long n = 50000;
    t_atom size[2] = {lw::asym(gensym("@maxlistsize")), lw::along(n)};
    t_object* x = make({size[0], size[1]});
    ASSERT_NE(x, nullptr);
    std::mt19937 rng(5);
    std::vector<t_atom> a(n);
    for (long i = 0; i < n; i++)
        a[i] = rng() % 2 ? lw::along((t_atom_long)(rng() % 100)) : lw::afloat((rng() % 400) * 0.25);
    // stable: equal members by position (std::stable_sort would allocate
    // behind the allocation counter's back)
    std::vector<long> pos(n);
    for (long i = 0; i < n; i++)
        pos[i] = i;
    std::sort(pos.begin(), pos.end(), [&a](long p, long q) {
        int c = rank::order_cmp(a[p], a[q], false);
        return c < 0 || (c == 0 && p < q);
    });
    std::vector<t_atom> want(n);
    for (long i = 0; i < n; i++)
        want[i] = a[pos[i]];
    g_out.reserve(n); // the recorder's own room, and the symbols made before
    t_atom foo[3] = {lw::asym(gensym("b")), lw::along(2), lw::asym(gensym("a"))};
    t_symbol* c = gensym("c");
    lw_memstats before = lw_memory();
    std::size_t news = lwtest::g_news;
    for (int r = 0; r < 5; r++) {
        lw_send(x, 0, gensym("list"), n, a.data());
        ASSERT_TRUE(same(g_out, want));
    }
    lw_send(x, 0, c, 3, foo);
    lw_send(x, 0, gensym("bang"), 0, nullptr);
    EXPECT_EQ(lw_memory().allocations, before.allocations);
    EXPECT_EQ(lwtest::g_news, news);
    lw_box_free(x);
}

} // namespace
