// Long ramp chains in logical time: segment ends land exactly where the times
// add up to, however many segments run, and playing allocates nothing.
#include "harness.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

struct Event {
    double time;
    long outlet;
    t_symbol* sel;
    double value;
};

std::vector<Event> g_events;

void record(t_object*, long outlet, t_symbol* sel, long argc, const t_atom* argv)
{
    g_events.push_back({lw_now(), outlet, sel, argc > 0 ? atom_getfloat(argv) : 0.0});
}

void load_externals()
{
    static bool done = false;
    if (!done)
        lwtest::observe(record);
    done = true;
}

using lwtest::make;
using lwtest::num;

TEST(Qramp, LongChainOfThirdsKeepsExactSegmentEnds)
{
    load_externals();
    t_atom size[2];
    atom_setsym(&size[0], gensym("@maxlistsize"));
    atom_setlong(&size[1], 1000);
    t_object* r = make("qramp", {size[0], size[1]});
    ASSERT_NE(r, nullptr);

    // 400 segments of 1000 ms between 0 and 3: each moves in single steps a
    // third of a second apart
    const int pairs = 400;
    std::vector<t_atom> list;
    for (int i = 0; i < pairs; i++) {
        list.push_back(num(i % 2 == 0 ? 3 : 0));
        list.push_back(num(1000));
    }
    g_events.clear();
    double t0 = lw_now();
    lw_memstats before = lw_memory();
    lw_send(r, 0, gensym("list"), (long)list.size(), list.data());
    lw_advance(pairs * 1000.0 + 5000);
    lw_memstats after = lw_memory();
    EXPECT_EQ(after.allocations, before.allocations);
    EXPECT_EQ(after.frees, before.frees);

    ASSERT_EQ(g_events.size(), (size_t)pairs * 3 + 1);
    size_t e = 0;
    for (int seg = 0; seg < pairs; seg++) {
        double start = t0 + seg * 1000.0;
        int from = seg % 2 == 0 ? 0 : 3, to = 3 - from, dir = to > from ? 1 : -1;
        for (int k = 1; k <= 2; k++) {
            const Event& ev = g_events[e++];
            EXPECT_EQ(ev.outlet, 0);
            EXPECT_EQ(ev.value, from + dir * k);
            EXPECT_NEAR(ev.time, start + k * 1000.0 / 3, 1e-9) << "segment " << seg;
        }
        if (seg == pairs - 1) {
            const Event& b = g_events[e++];
            EXPECT_EQ(b.outlet, 1);
            EXPECT_EQ(b.sel, gensym("bang"));
            EXPECT_EQ(b.time, start + 1000.0);
        }
        const Event& end = g_events[e++];
        EXPECT_EQ(end.outlet, 0);
        EXPECT_EQ(end.value, to);
        // exactly, not nearly: no rounding gathers over the chain
        EXPECT_EQ(end.time, start + 1000.0) << "segment " << seg;
    }
    lw_box_free(r);
}

TEST(Qramp, ThousandsOfStepsKeepTheirTimes)
{
    load_externals();
    // float mode: 0 to 1 in 10000 ms at a granularity of 3
    t_atom args[3];
    atom_setfloat(&args[0], 0);
    atom_setlong(&args[1], 10000);
    atom_setlong(&args[2], 3);
    t_object* r = make("qramp", {args[0], args[1], args[2]});
    ASSERT_NE(r, nullptr);
    g_events.clear();
    lw_memstats before = lw_memory();
    double t0 = lw_now();
    t_atom target;
    atom_setfloat(&target, 1);
    lw_send(r, 0, gensym("float"), 1, &target);
    lw_advance(20000);
    EXPECT_EQ(lw_memory().allocations, before.allocations);
    // trunc(10000 / 3) = 3333 steps 3 ms apart: the end 9999 ms in
    ASSERT_EQ(g_events.size(), (size_t)3333 + 1);
    for (size_t i = 0; i + 2 < g_events.size(); i++) {
        EXPECT_EQ(g_events[i].time, t0 + 3.0 * (double)(i + 1));
        EXPECT_NEAR(g_events[i].value, (double)(i + 1) / 3333, 1e-6);
    }
    EXPECT_EQ(g_events[3332].sel, gensym("bang"));
    EXPECT_EQ(g_events[3332].time, t0 + 9999);
    EXPECT_EQ(g_events[3333].value, 1.0);
    lw_box_free(r);
}

} // namespace
