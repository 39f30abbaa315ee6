// qmode counts as the plain count over every pair does (4-byte values, the
// first of the most common winning), on random lists full of ties; and a
// long list is counted without allocating.
#include "newcount.h"
#include "rank.h"
#include "testbox.h"

#include <cmath>
#include <random>
#include <vector>

namespace {

t_atom g_item;
t_atom_long g_count = -1;

void record(t_object*, long outlet, t_symbol* sel, long argc, const t_atom* argv)
{
    if (outlet == 1)
        g_count = argv[0].a_w.w_long;
    else if (argc > 0)
        g_item = argv[0];
    else
        g_item = lw::asym(sel);
}

t_object* make(std::vector<t_atom> args) { return testbox::make("qmode", args, record); }

// For every member, how many share its 4 bytes; the first with the most.
long plain(const std::vector<t_atom>& a, long* count)
{
    long best = 0, most = 0;
    for (size_t i = 0; i < a.size(); i++) {
        long c = 0;
        for (const t_atom& b : a)
            c += rank::raw(b) == rank::raw(a[i]);
        if (c > most) {
            most = c;
            best = (long)i;
        }
    }
    *count = most;
    return best;
}

TEST(Qmode, CountsAsThePlainCountDoes)
{
    t_object* x = make({});
    ASSERT_NE(x, nullptr);
    std::mt19937 rng(17);
    const char* names[] = {"a", "b", "c"};
    for (int trial = 0; trial < 3000; trial++) {
        long n = 1 + (long)(rng() % 40);
        std::vector<t_atom> a(n);
        for (auto& m : a) {
            switch (rng() % 5) {
            case 0:
                m = lw::asym(gensym(names[rng() % 3]));
                break;
            case 1:
                m = lw::afloat((int)(rng() % 5) * 0.5 - 1);
                break;
            case 2:
                m = lw::afloat(rng() % 2 ? -0.0 : NAN);
                break;
            default:
                m = lw::along((t_atom_long)(rng() % 5) - 1);
            }
        }
        long count;
        long want = plain(a, &count);
        g_count = -1;
        lw_send(x, 0, gensym("list"), n, a.data());
        t_atom_long got = g_count;
        ASSERT_EQ(got, count) << "trial " << trial;
        ASSERT_TRUE(atom_identical(&g_item, &a[want])) << "trial " << trial;
    }
    lw_box_free(x);
}

TEST(Qmode, LongListWithoutAllocating)
{
    const long n = 100000;
    t_object* x = make({lw::asym(gensym("@maxlistsize")), lw::along(n)});
    ASSERT_NE(x, nullptr);
    std::vector<t_atom> a(n);
    for (long i = 0; i < n; i++)
        a[i] = lw::along(i % 1000 == 999 ? 7 : i);
    lw_memstats before = lw_memory();
    std::size_t news = lwtest::g_news;
    lw_send(x, 0, gensym("list"), n, a.data());
    EXPECT_EQ(lw_memory().allocations, before.allocations);
    EXPECT_EQ(lwtest::g_news, news);
    t_atom_long got = g_count;
    EXPECT_EQ(got, 101); // 100 sevens put in, and 7 itself
    EXPECT_TRUE(atom_identical(&g_item, &a[7]));
    lw_box_free(x);
}

} // namespace
