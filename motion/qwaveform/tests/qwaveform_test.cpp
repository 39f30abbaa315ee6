// Hours of logical time: every period end and every tick falls where the
// start time and the count put it, however many have gone by, and running
// allocates nothing.
#include "harness.h"

#include <cmath>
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

t_object* make(std::vector<t_atom> args)
{
    lwtest::observe(record);
    return lwtest::make("qwaveform", std::move(args));
}

t_atom sym(const char* s)
{
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

void send_int(t_object* x, long inlet, t_atom_long n) { lwtest::send(x, inlet, "int", {lwtest::num(n)}); }

TEST(Qwaveform, ThreeHoursOfPeriodsAndTicksKeepTheirTimes)
{
    // a period of a third of a second and a tick every 7.3 ms: neither
    // divides a millisecond evenly
    const float period = 1000.0f / 3, grain = 7.3f;
    t_object* w = make({lwtest::num(period), lwtest::num(1), sym("ramp"), lwtest::num(grain)});
    ASSERT_NE(w, nullptr);
    const double hours = 3 * 3600 * 1000.0;
    g_events.clear();
    g_events.reserve((size_t)(hours / grain + hours / period) + 16);
    double t0 = lw_now();
    send_int(w, 0, 1);
    lw_memstats before = lw_memory();
    lw_advance(hours);
    lw_memstats after = lw_memory();
    EXPECT_EQ(after.allocations, before.allocations);

    const double p = period, g = grain;
    size_t ends = 0, ticks = 0;
    for (const Event& e : g_events) {
        if (e.outlet == 1) {
            ends++;
            ASSERT_EQ(e.time, t0 + (double)ends * p) << "period " << ends;
        } else {
            ticks++;
            ASSERT_EQ(e.time, t0 + (double)ticks * g) << "tick " << ticks;
            // the phase stays within its period: the ticks never run ahead of the period ends
            ASSERT_GE(e.value, 0.0);
            ASSERT_LT(e.value, 1.0);
            double start = t0 + (double)ends * p;
            ASSERT_NEAR(e.value, (e.time - start) / p, 1e-6) << "tick " << ticks;
        }
    }
    EXPECT_EQ(ends, (size_t)(hours / p));
    EXPECT_EQ(ticks, (size_t)(hours / g));
    lw_box_free(w);
}

TEST(Qwaveform, TenThousandStopsKeepThePhase)
{
    // stopped and started again many times: the stops add up to no drift, and
    // the period ends fall where the phase says
    t_object* w = make({lwtest::num(1000), lwtest::num(1), sym("ramp"), lwtest::num(0)});
    ASSERT_NE(w, nullptr);
    g_events.clear();
    double t0 = lw_now();
    send_int(w, 0, 1);
    // run 0.3 s, pause 0.7 s, ten thousand times: 3000 periods of running time
    for (int i = 0; i < 10000; i++) {
        lw_advance(300);
        send_int(w, 0, 0);
        lw_advance(700);
        send_int(w, 0, 1);
    }
    ASSERT_EQ(g_events.size(), (size_t)3000);
    for (size_t k = 0; k < g_events.size(); k++) {
        // period k+1 ends after 1000 (k+1) ms of running, in pass (10 (k+1) / 3)
        double run = 1000.0 * (double)(k + 1);
        double pass = std::floor(run / 300), into = run - pass * 300;
        if (into == 0) {
            // it ends exactly at a stop: it falls just before that stop
            pass -= 1;
            into = 300;
        }
        EXPECT_EQ(g_events[k].time, t0 + pass * 1000 + into) << "period " << k + 1;
    }
    lw_box_free(w);
}

} // namespace
