// For the list objects' unit tests: a box made from the externals built
// beside the test program, the last message each of its outlets sent, and
// long random lists to run through it.
#pragma once

#include "lwhost.h"
#include "maxapi.h"
#include "newcount.h"
#include "package.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <vector>

namespace longlists {

// One message out of an outlet.
struct Message {
    long outlet = -1;
    t_symbol* sel = nullptr;
    std::vector<t_atom> atoms;
};

// The last message sent, how many were sent, and all of them in order.
struct Sent : Message {
    long count = 0;
    std::vector<Message> all;
};

inline Sent g_sent;
inline bool g_keep = true; // off while allocations are counted

inline void record(t_object*, long outlet, t_symbol* sel, long argc, const t_atom* argv)
{
    g_sent.count++;
    if (!g_keep)
        return;
    g_sent.outlet = outlet;
    g_sent.sel = sel;
    g_sent.atoms.assign(argv, argv + argc);
    g_sent.all.push_back(Message{outlet, sel, g_sent.atoms});
}

// The box with maxlistsize `size` and the creation arguments `args`.
inline t_object* make(const char* cls, long size, std::vector<t_atom> args = {})
{
    lwtest::add_package();
    lw_set_text_handler([](lw_event, const char*) {});
    lw_set_outlet_handler(record);
    lw_observe_new_outlets(true);
    t_atom a[2];
    atom_setsym(&a[0], gensym("@maxlistsize"));
    atom_setlong(&a[1], size);
    args.insert(args.end(), a, a + 2);
    const char* why = nullptr;
    t_object* x = lw_box_new(cls, (long)args.size(), args.data(), &why);
    EXPECT_NE(x, nullptr) << (why ? why : "");
    return x;
}

// Sends a list (or a message) and returns what came out; count 0: nothing.
inline Sent send(t_object* x, long inlet, std::vector<t_atom> list, const char* sel = "list")
{
    g_sent = Sent{};
    lw_send(x, inlet, gensym(sel), (long)list.size(), list.data());
    return g_sent;
}

inline bool same(const t_atom& a, const t_atom& b) { return atom_identical(&a, &b); }

// A message's members: a list's or a number's atoms, or any other message's
// selector then its arguments.
inline std::vector<t_atom> members(const Message& m)
{
    if (m.sel == gensym("list") || m.sel == gensym("int") || m.sel == gensym("float"))
        return m.atoms;
    std::vector<t_atom> v(1);
    atom_setsym(&v[0], m.sel);
    v.insert(v.end(), m.atoms.begin(), m.atoms.end());
    return v;
}

inline t_atom num(long v)
{
    t_atom a;
    atom_setlong(&a, v);
    return a;
}

inline void expect_atoms(const std::vector<t_atom>& got, const std::vector<t_atom>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); i++)
        ASSERT_TRUE(same(got[i], want[i])) << "member " << i;
}

// n members drawn from `values` ints, as many floats (the same values and
// their halves) and a few symbols, so that values repeat and ints meet
// floats of the same value. The first is a number, so that the list stays a
// list and is not taken as a message.
inline std::vector<t_atom> random_list(std::mt19937& rng, long n, long values)
{
    static t_symbol* syms[] = {gensym("a"), gensym("b"), gensym("c"), gensym("d")};
    std::uniform_int_distribution<long> v(-values / 2, values / 2), kind(0, 9);
    std::vector<t_atom> list((size_t)n);
    for (t_atom& a : list) {
        long k = kind(rng);
        if (k < 5)
            atom_setlong(&a, v(rng));
        else if (k < 9)
            atom_setfloat(&a, v(rng) * (k == 8 ? 0.5 : 1.0));
        else
            atom_setsym(&a, syms[v(rng) & 3]);
    }
    if (n > 0 && list[0].a_type == A_SYM)
        atom_setlong(&list[0], 0);
    return list;
}

// No allocation while `run` sends its messages (lw_send, not send()).
template <class Run>
void expect_no_allocation(Run run)
{
    g_keep = false;
    lw_memstats before = lw_memory();
    std::size_t news = lwtest::g_news;
    run();
    lw_memstats after = lw_memory();
    g_keep = true;
    EXPECT_EQ(after.allocations, before.allocations);
    EXPECT_EQ(after.live, before.live);
    EXPECT_EQ(lwtest::g_news, news);
}

// The keys of qreject and qallow as those objects read them: numbers by
// value (an int key as the float it converts to), symbols by identity.
struct Keys {
    std::set<double> nums;
    std::set<t_symbol*> syms;

    explicit Keys(const std::vector<t_atom>& keys)
    {
        for (const t_atom& k : keys) {
            if (k.a_type == A_SYM)
                syms.insert(atom_getsym(&k));
            else
                nums.insert(k.a_type == A_LONG ? (double)(float)k.a_w.w_long : (double)k.a_w.w_float);
        }
    }
    bool has(const t_atom& a) const
    {
        if (a.a_type == A_SYM)
            return syms.count(atom_getsym(&a)) > 0;
        return nums.count(a.a_type == A_LONG ? (double)a.a_w.w_long : (double)a.a_w.w_float) > 0;
    }
    // The members that match (`matching`) or match none, in order.
    std::vector<t_atom> filter(const std::vector<t_atom>& in, bool matching) const
    {
        std::vector<t_atom> out;
        for (const t_atom& a : in)
            if (has(a) == matching)
                out.push_back(a);
        return out;
    }
};

// A long list run through a key filter: what passes goes out on the left,
// and a list with nothing passing goes out whole on the right.
inline void expect_filtered(const char* cls, bool matching)
{
    constexpr long kMillion = 1000000;
    t_object* x = make(cls, kMillion);
    ASSERT_NE(x, nullptr);
    std::mt19937 rng(314);
    std::vector<t_atom> keys = random_list(rng, 100000, 400000);
    send(x, 1, keys);
    Keys k(keys);
    std::vector<t_atom> in = random_list(rng, kMillion, 400000);
    Sent s = send(x, 0, in);
    ASSERT_EQ(s.count, 1);
    EXPECT_EQ(s.outlet, 0);
    expect_atoms(s.atoms, k.filter(in, matching));
    // nothing passes: members all keys for qreject, none for qallow
    std::vector<t_atom> none = matching ? random_list(rng, kMillion, 1) : keys;
    for (long i = 0; matching && i < kMillion; i++)
        atom_setsym(&none[i], gensym("x"));
    while (!matching && (long)none.size() < kMillion)
        none.insert(none.end(), keys.begin(), keys.begin() + std::min<long>(keys.size(), kMillion - none.size()));
    s = send(x, 0, none);
    ASSERT_EQ(s.count, 1);
    EXPECT_EQ(s.outlet, 1);
    expect_atoms(s.atoms, none);
    expect_no_allocation([&] {
        lw_send(x, 0, gensym("list"), (long)in.size(), in.data());
        lw_send(x, 1, gensym("list"), (long)keys.size(), keys.data());
        lw_send(x, 0, gensym("bang"), 0, nullptr);
    });
    lw_box_free(x);
}

} // namespace longlists
