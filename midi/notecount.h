// For the note handlers' unit tests: every note an object sends is counted by
// a key (channel and pitch), checking as they come that no sounding key is
// struck again and that every note-off ends a sounding key; a long random run
// then shows that every note started got exactly one note-off.
#pragma once

#include "harness.h"

#include <random>
#include <string>
#include <vector>

namespace notecount {

struct Counts {
    long ons = 0;
    long offs = 0;
    long faults = 0;
    std::string firstfault;
    // made before a run, so that counting allocates nothing: keys from
    // -kSpan to kSpan - 1
    static constexpr long kSpan = 1 << 20;
    std::vector<char> sounding = std::vector<char>(2 * kSpan, 0);

    void fault(const std::string& what)
    {
        if (faults++ == 0)
            firstfault = "@" + std::to_string(lw_now()) + " " + what;
    }
    char& at(long key) { return sounding[(size_t)(key + kSpan)]; }
    void on(long key)
    {
        ons++;
        if (at(key))
            fault("key " + std::to_string(key) + " struck while sounding");
        at(key) = 1;
    }
    void off(long key)
    {
        offs++;
        if (!at(key))
            fault("note-off for silent key " + std::to_string(key));
        at(key) = 0;
    }
    long still() const
    {
        long n = 0;
        for (char s : sounding)
            n += s;
        return n;
    }
};

inline Counts g_counts;

// A random run of `steps` actions; `act` does one (given a dice), `end` ends
// every note. The host allocates nothing on the way (the test's own atom
// lists are C++ allocations, so those are not counted here).
template <class Act, class End>
void run(long steps, uint32_t seed, Act act, End end)
{
    std::mt19937 rng(seed);
    auto pick = [&rng](long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(rng); };
    lw_memstats before = lw_memory();
    for (long i = 0; i < steps; i++) {
        act(pick);
        if (pick(0, 3) == 0)
            lw_advance((double)pick(0, 300));
    }
    EXPECT_EQ(lw_memory().allocations, before.allocations);
    end();
    EXPECT_EQ(g_counts.faults, 0) << g_counts.firstfault;
    EXPECT_GT(g_counts.ons, steps / 10);
    EXPECT_EQ(g_counts.ons, g_counts.offs);
    EXPECT_EQ(g_counts.still(), 0);
}

inline t_atom num(long v) { return lwtest::num((double)v); }

// The box whose notes are counted, when it sends a velocity (outlet 1) and
// then the pitch (outlet 0), a velocity of 0 ending the pitch.
inline t_object* g_box = nullptr;
inline long g_velocity = -1;

inline void record_notes(t_object* owner, long outlet, t_symbol*, long, const t_atom* argv)
{
    if (owner != g_box)
        return;
    long v = argv[0].a_w.w_long;
    if (outlet == 1) {
        g_velocity = v;
        return;
    }
    if (g_velocity > 0)
        g_counts.on(v);
    else
        g_counts.off(v);
}

} // namespace notecount
