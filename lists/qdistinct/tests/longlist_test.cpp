// A million members through qdistinct: the result is every member whose
// earlier identical members number fewer than N, in order; nothing is
// allocated per message.
#include "longlists.h"

#include <unordered_map>

namespace {

constexpr long kMillion = 1000000;

std::vector<t_atom> expected(const std::vector<t_atom>& in, long allowed)
{
    std::unordered_map<uint64_t, long> seen;
    std::vector<t_atom> out;
    for (const t_atom& a : in) {
        uint32_t v;
        std::memcpy(&v, &a.a_w, 4);
        if (seen[(uint64_t)a.a_type << 32 | v]++ < allowed)
            out.push_back(a);
    }
    return out;
}

TEST(Qdistinct, MillionMembers)
{
    t_object* x = longlists::make("qdistinct", kMillion);
    ASSERT_NE(x, nullptr);
    std::mt19937 rng(14);
    // many values seen rarely, few values seen often
    struct Case {
        long allowed, values;
    };
    for (Case c : {Case{1, 400000}, Case{2, 50}, Case{5, 1000}}) {
        t_atom n;
        atom_setlong(&n, c.allowed);
        lw_send(x, 1, gensym("int"), 1, &n);
        std::vector<t_atom> in = longlists::random_list(rng, kMillion, c.values);
        longlists::Sent s = longlists::send(x, 0, in);
        ASSERT_EQ(s.count, 1);
        longlists::expect_atoms(s.atoms, expected(in, c.allowed));
    }
    std::vector<t_atom> in = longlists::random_list(rng, kMillion, 1000);
    longlists::expect_no_allocation([&] {
        for (int i = 0; i < 3; i++)
            lw_send(x, i % 2, gensym("list"), (long)in.size(), in.data());
        lw_send(x, 0, gensym("bang"), 0, nullptr);
    });
    lw_box_free(x);
}

// The stamps that empty the table between lists run out after 65535 lists:
// the table is wiped then, and results stay right across it.
TEST(Qdistinct, ManyShortLists)
{
    t_object* x = longlists::make("qdistinct", 8);
    ASSERT_NE(x, nullptr);
    std::mt19937 rng(3);
    for (long i = 0; i < 70000; i++) {
        std::vector<t_atom> in = longlists::random_list(rng, 8, 6);
        longlists::Sent s = longlists::send(x, 0, in);
        std::vector<t_atom> want = expected(in, 1);
        ASSERT_EQ(s.count, 1);
        longlists::expect_atoms(s.atoms, want);
    }
    lw_box_free(x);
}

} // namespace
