// qreorder against its steps written out plainly: random templates (ints,
// floats, runs of symbols, a final symbol that extends a series) at a small
// maxlistsize, each applied to random lists and single numbers. Where the
// steps leave a choice (a range with no position on one side, a series over
// a template with ranges), the model takes the object's: nothing is added.
#include "longlists.h"

#include <optional>

namespace {

using longlists::num;

constexpr long kSize = 10;

// A template item: a position, or a range (nullopt).
using Item = std::optional<long>;

struct Model {
    std::vector<Item> items;
    bool single = false;
    std::vector<std::string> posts;

    void parse(const std::vector<t_atom>& in)
    {
        single = false;
        items.clear();
        size_t m = std::min<size_t>(in.size(), kSize);
        for (size_t i = 0; i < m; i++) {
            const t_atom& a = in[i];
            long v = a.a_type == A_LONG ? a.a_w.w_long : a.a_type == A_FLOAT ? (long)a.a_w.w_float : 0;
            if (a.a_type == A_LONG) {
                items.push_back(v);
                single = single || v == 0;
            } else if (a.a_type == A_FLOAT)
                items.push_back(v);
            else if (i == 0 || in[i - 1].a_type != A_SYM)
                items.push_back(std::nullopt);
        }
        if (m < 3 || in[m - 1].a_type != A_SYM)
            return;
        items.pop_back();
        if (items.size() < 2)
            return;
        for (const Item& t : items)
            if (!t)
                return;
        std::vector<long> d;
        for (size_t i = 0; i + 1 < items.size(); i++)
            d.push_back(*items[i + 1] - *items[i]);
        for (size_t j = 0; (long)items.size() < kSize; j = (j + 1) % d.size()) {
            long next = *items.back() + d[j];
            if (next < 0) {
                posts.push_back("Warning: negative series in Qreorder");
                break;
            }
            items.push_back(next);
        }
    }

    std::vector<t_atom> reorder(const std::vector<t_atom>& in) const
    {
        long n = std::min<long>((long)in.size(), kSize);
        std::vector<t_atom> out;
        auto end = [n](long p) { return std::clamp(p < 0 ? p + n : p, 0L, n); };
        for (size_t i = 0; i < items.size(); i++) {
            if (items[i]) {
                long p = *items[i] < 0 ? *items[i] + n : *items[i];
                if (p >= 0 && p < n)
                    out.push_back(in[(size_t)p]);
                continue;
            }
            if (i == 0 || i + 1 == items.size())
                continue;
            long b = end(*items[i - 1]), c = end(*items[i + 1]);
            for (long j = b - 1; b > c && j > c; j--)
                out.push_back(in[(size_t)j]);
            for (long j = b + 1; b < c && j < c; j++)
                out.push_back(in[(size_t)j]);
            if (b == c)
                i++;
        }
        if ((long)out.size() > kSize)
            out.resize(kSize);
        return out;
    }
};

std::vector<std::string> g_posts;

TEST(Qreorder, AgainstPlainSteps)
{
    std::mt19937 rng(99);
    auto pick = [&](long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(rng); };
    t_object* x = longlists::make("qreorder", kSize);
    ASSERT_NE(x, nullptr);
    lw_set_text_handler([](lw_event, const char* text) { g_posts.push_back(text); });
    Model m;
    m.items = {-1, std::nullopt, 0};
    m.single = true;
    for (int step = 0; step < 5000; step++) {
        // a new template: mostly small positions, a few floats and symbols
        std::vector<t_atom> t((size_t)pick(1, 12));
        for (t_atom& a : t) {
            long k = pick(0, 9);
            if (k < 6)
                a = num(pick(-7, 7));
            else if (k < 7)
                atom_setfloat(&a, pick(-70, 70) / 10.0);
            else
                atom_setsym(&a, gensym(k == 7 ? "x" : "to"));
        }
        t[0] = num(pick(-7, 7)); // stays a list
        g_posts.clear();
        m.posts.clear();
        longlists::send(x, 1, t);
        m.parse(t);
        EXPECT_EQ(g_posts, m.posts) << "step " << step;
        for (int r = 0; r < 4; r++) {
            std::vector<t_atom> in((size_t)pick(0, 12));
            for (long i = 0; i < (long)in.size(); i++)
                in[(size_t)i] = num(100 + i);
            longlists::Sent s = longlists::send(x, 0, in);
            std::vector<t_atom> want = m.reorder(in);
            ASSERT_EQ(s.count, want.empty() ? 0 : 1) << "step " << step;
            if (!want.empty())
                longlists::expect_atoms(longlists::members(s), want);
        }
        longlists::Sent s = longlists::send(x, 0, {num(5)}, "int");
        ASSERT_EQ(s.count, m.single ? 1 : 0) << "step " << step;
    }
    lw_box_free(x);
}

} // namespace
