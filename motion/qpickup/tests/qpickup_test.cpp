// A ramp of hours in logical time: every step falls where the start time and
// the step count put it, and the last exactly at the end; nothing is allocated.
#include "harness.h"

#include <vector>

namespace {

struct Event {
    double time;
    long outlet;
    double value;
};
std::vector<Event> g_events;

void record(t_object*, long outlet, t_symbol*, long argc, const t_atom* argv)
{
    g_events.push_back({lw_now(), outlet, argc > 0 ? atom_getfloat(argv) : 0.0});
}

t_object* make(t_atom first)
{
    lwtest::observe(record);
    return lwtest::make("qpickup", {first});
}

void send(t_object* x, long inlet, const char* sel, t_atom a) { lwtest::send(x, inlet, sel, {a}); }

TEST(Qpickup, IntegerRampOfThreeHoursInUnitSteps)
{
    t_atom zero;
    atom_setlong(&zero, 0);
    t_object* p = make(zero);
    ASSERT_NE(p, nullptr);
    // 0 to 300000 in 3 hours: a step every 36 ms
    const double hours = 3 * 3600 * 1000.0;
    t_atom t, v;
    atom_setlong(&t, (t_atom_long)hours);
    atom_setlong(&v, 300000);
    send(p, 0, "time", t);
    g_events.clear();
    g_events.reserve(300001);
    double t0 = lw_now();
    lw_memstats before = lw_memory();
    send(p, 1, "int", v);
    lw_advance(hours + 1000);
    EXPECT_EQ(lw_memory().allocations, before.allocations);
    ASSERT_EQ(g_events.size(), (size_t)300000);
    for (size_t k = 0; k < g_events.size(); k++) {
        ASSERT_EQ(g_events[k].time, t0 + (double)(k + 1) * hours / 300000) << "step " << k + 1;
        ASSERT_EQ(g_events[k].value, (double)(k + 1));
    }
    EXPECT_EQ(g_events.back().time, t0 + hours);
    lw_box_free(p);
}

TEST(Qpickup, FloatRampOfAnHourThatDoesNotDivideEvenly)
{
    t_atom half;
    atom_setfloat(&half, 0.5f);
    t_object* p = make(half);
    ASSERT_NE(p, nullptr);
    // an hour and 7 ms: 180001 steps of a little under 20 ms
    const double span = 3600007;
    t_atom t, v;
    atom_setlong(&t, (t_atom_long)span);
    atom_setfloat(&v, 100.5f);
    send(p, 0, "time", t);
    g_events.clear();
    double t0 = lw_now();
    send(p, 1, "float", v);
    lw_advance(span + 1000);
    const size_t steps = 180001;
    ASSERT_EQ(g_events.size(), steps);
    for (size_t k = 0; k < steps; k++) {
        ASSERT_EQ(g_events[k].time, t0 + (double)(k + 1) * span / (double)steps) << "step " << k + 1;
        ASSERT_NEAR(g_events[k].value, 0.5 + 100.0 * (double)(k + 1) / (double)steps, 1e-4);
    }
    EXPECT_EQ(g_events.back().time, t0 + span);
    EXPECT_EQ(g_events.back().value, 100.5);
    lw_box_free(p);
}

} // namespace
