// qsubstitute against its steps taken literally: the matches found first,
// then replaced from the last to the first with the list cut at maxlistsize
// after each, and delete comparing every item with every key (at most
// maxlistsize keys). Long random
// runs over few distinct values, so that matches abound; every bang and
// query must match. Long lists go through delete without comparing every
// pair.
#include "longlists.h"

#include <algorithm>

namespace {

using longlists::num;

// size mirrors maxlistsize; work and restore mirror the object's working and starting lists.
struct Model {
    long size;
    std::vector<t_atom> work, restore;

    // Matches are found in the list as it was, then replaced from last to first so earlier
    // positions stay valid. Example, size 4, work 1 2 1, key 1, by a b: position 2 gives 1 2 a b,
    // then position 0 gives a b 2 a b, cut to a b 2 a.
    void replace(const t_atom& key, const std::vector<t_atom>& by)
    {
        std::vector<size_t> at;
        for (size_t i = 0; i < work.size(); i++)
            if (longlists::same(work[i], key))
                at.push_back(i);
        for (size_t j = at.size(); j-- > 0;) {
            work.erase(work.begin() + (long)at[j]);
            work.insert(work.begin() + (long)at[j], by.begin(), by.end());
            if ((long)work.size() > size)
                work.resize((size_t)size);
        }
    }
    // Keeps each item that matches no key, in order.
    void remove(const std::vector<t_atom>& keys)
    {
        std::vector<t_atom> kept;
        for (const t_atom& a : work)
            if (std::none_of(keys.begin(), keys.end(), [&](const t_atom& k) { return longlists::same(a, k); }))
                kept.push_back(a);
        work = kept;
    }
};

t_atom random_atom(std::mt19937& rng)
{
    static t_symbol* syms[] = {gensym("a"), gensym("b")};
    // Seven outcomes: ints 0 to 2, floats 0 and 1, symbols a and b; so few values make matches
    // common.
    long k = std::uniform_int_distribution<long>(0, 6)(rng);
    t_atom a;
    if (k < 3)
        atom_setlong(&a, k);
    else if (k < 5)
        atom_setfloat(&a, k - 3);
    else
        atom_setsym(&a, syms[k & 1]);
    return a;
}

TEST(Qsubstitute, AgainstLiteralSteps)
{
    std::mt19937 rng(77);
    auto pick = [&](long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(rng); };
    std::vector<t_atom> start{num(0), num(1), num(2), num(1)};
    t_object* x = longlists::make("qsubstitute", 12, start);
    ASSERT_NE(x, nullptr);
    // The object and the model both start at maxlistsize 12 with 1 in the list twice.
    Model m{12, start, start};
    for (int step = 0; step < 20000; step++) {
        std::vector<t_atom> list((size_t)pick(1, 5));
        for (t_atom& a : list)
            a = random_atom(rng);
        // The key is 0, 1 or 2, values the working list often holds.
        list[0] = num(pick(0, 2)); // stays a list
        std::vector<t_atom> want;
        bool answer = false;
        longlists::Sent s;
        switch (pick(0, 9)) {
        case 0:
            s = longlists::send(x, 1, list);
            // A list at the right replaces the working list, cut at maxlistsize.
            m.work.assign(list.begin(), list.begin() + std::min<long>((long)list.size(), m.size));
            break;
        case 1:
            s = longlists::send(x, pick(0, 1), list, "delete");
            // at most maxlistsize keys
            m.remove(std::vector<t_atom>(list.begin(), list.begin() + std::min<long>((long)list.size(), m.size)));
            break;
        case 2:
            s = longlists::send(x, pick(0, 1), {}, "restore");
            m.work = m.restore;
            break;
        case 3: { // a query
            // From -3 to 15, past both ends of a list of at most 14 items, to test the clamping.
            long i = pick(-3, 15);
            s = longlists::send(x, 0, {num(i)}, "int");
            answer = !m.work.empty();
            if (answer)
                want = {m.work[(size_t)std::clamp(i, 0L, (long)m.work.size() - 1)]};
            break;
        }
        case 4: {
            // Sizes 0 to 14; both lists are cut, and at size 0 a bang still answers with an empty
            // list.
            m.size = pick(0, 14);
            s = longlists::send(x, 0, {num(m.size)}, "maxlistsize");
            for (auto* v : {&m.work, &m.restore})
                if ((long)v->size() > m.size)
                    v->resize((size_t)m.size);
            break;
        }
        case 5:
        case 6:
            s = longlists::send(x, pick(0, 1), {}, "bang");
            answer = true;
            want = m.work;
            break;
        default:
            s = longlists::send(x, 0, list);
            // The replacement is the members after the key, at most size of them.
            m.replace(list[0], std::vector<t_atom>(list.begin() + 1, list.begin() + std::min<long>((long)list.size(), m.size + 1)));
        }
        // Only a query on a non-empty list or a bang answers, with one output; every other step
        // sends nothing.
        ASSERT_EQ(s.count, answer ? 1 : 0) << "step " << step;
        if (answer)
            longlists::expect_atoms(longlists::members(s), want);
        // Stops at the first step with a failed expectation, so later steps do not pile up
        // failures.
        ASSERT_FALSE(HasFailure()) << "step " << step;
    }
    lw_box_free(x);
}

// A million items, half of them among a hundred thousand keys.
TEST(Qsubstitute, MillionItemsDeleted)
{
    constexpr long kMillion = 1000000;
    t_object* x = longlists::make("qsubstitute", kMillion);
    ASSERT_NE(x, nullptr);
    std::vector<t_atom> items((size_t)kMillion), keys;
    for (long i = 0; i < kMillion; i++) {
        // Values below 200000; the keys are the even numbers from 0 to 199998, so every even value
        // goes and every odd one stays, e.g. i = 1 gives 7919, kept.
        items[(size_t)i] = num((i * 7919) % 200000);
        if (i < 100000)
            keys.push_back(num(i * 2));
    }
    longlists::send(x, 1, items);
    // Made with maxlistsize a million, the table already holds the hundred thousand keys, so
    // delete must run without allocating.
    longlists::expect_no_allocation([&] { lw_send(x, 0, gensym("delete"), (long)keys.size(), keys.data()); });
    longlists::Sent s = longlists::send(x, 0, {}, "bang");
    std::vector<t_atom> want;
    for (const t_atom& a : items)
        if (a.a_w.w_long % 2 == 1 || a.a_w.w_long >= 200000)
            want.push_back(a);
    longlists::expect_atoms(s.atoms, want);
    lw_box_free(x);
}

} // namespace
