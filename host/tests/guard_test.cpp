// The host's guards: nested deliveries past the stack limit, clocks that run
// away at one instant, and advance with a time it cannot reach; and the
// "default" assistance of an index past the last, which lwhost's assist
// command no longer asks for.
#include "lwhost.h"
#include "maxapi.h"
#include "package.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// runs counts clock ticks and deferred counts deferred runs. rearm, once set by "arm", makes every
// tick re-arm the clock at 0 ms.
struct t_loop {
    t_object ob;
    void* out;
    t_clock* clock;
    t_qelem* qelem;
    long runs;
    long deferred;
    bool rearm;
};

t_class* loop_class = nullptr;
std::vector<std::string> g_texts;
std::vector<t_object*> g_text_boxes;
long g_sent = 0;

// Each int is sent on as one more, so a box wired to itself feeds back until the host's depth
// guard cuts it off.
void loop_int(t_loop* x, t_atom_long n) { outlet_int(x->out, n + 1); }
// rearm is never cleared, so after "arm" each tick schedules another at the same logical instant.
// This is the runaway the clock guard must stop.
void loop_tick(t_loop* x)
{
    x->runs++;
    if (x->rearm)
        clock_delay(x->clock, 0);
}
void loop_arm(t_loop* x, double ms)
{
    x->rearm = true;
    clock_fdelay(x->clock, ms);
}
// queue elements and deferred routines that queue themselves again
void loop_late(t_loop* x)
{
    x->deferred++;
    // The element sets itself again on every run, so "queue" never ends by itself.
    qelem_set(x->qelem);
}
void loop_queue(t_loop* x) { qelem_set(x->qelem); }
void loop_again(t_loop* x, t_symbol* s, long, t_atom*)
{
    x->deferred++;
    // Re-defers with the same selector and no atoms, so "defer" never ends by itself.
    defer_low(x, (method)loop_again, s, 0, nullptr);
}
void loop_defer(t_loop* x) { defer_low(x, (method)loop_again, gensym("again"), 0, nullptr); }
void* loop_new(t_symbol*, long, t_atom*)
{
    t_loop* x = (t_loop*)object_alloc(loop_class);
    x->out = outlet_new(x, nullptr);
    x->clock = clock_new(x, (method)loop_tick);
    x->qelem = qelem_new(x, (method)loop_late);
    return x;
}
void loop_free(t_loop* x)
{
    freeobject((t_object*)x->clock);
    qelem_free(x->qelem);
}

struct Guard : ::testing::Test {
    // Registered once per suite in the box namespace, so that lw_box_new("hloop", ...) finds the
    // class.
    static void SetUpTestSuite()
    {
        loop_class = class_new("hloop", (method)loop_new, (method)loop_free, sizeof(t_loop), nullptr, A_GIMME, 0);
        class_addmethod(loop_class, (method)loop_int, "int", A_LONG, 0);
        class_addmethod(loop_class, (method)loop_arm, "arm", A_FLOAT, 0);
        class_addmethod(loop_class, (method)loop_queue, "queue", 0);
        class_addmethod(loop_class, (method)loop_defer, "defer", 0);
        class_register(gensym("box"), loop_class);
    }
    void SetUp() override
    {
        g_texts.clear();
        g_text_boxes.clear();
        g_sent = 0;
        // Records each text together with the box that lw_text_box reports while that text is
        // delivered, so tests can check which box an error is charged to.
        lw_set_text_handler([](lw_event, const char* t) {
            g_texts.push_back(t);
            g_text_boxes.push_back(lw_text_box());
        });
        // Every call of the outlet handler counts as one send in g_sent.
        lw_set_outlet_handler([](t_object*, long, t_symbol*, long, const t_atom*) { g_sent++; });
        lw_observe_new_outlets(true);
    }
    void TearDown() override
    {
        lw_set_text_handler(nullptr);
        lw_set_outlet_handler(nullptr);
        lw_observe_new_outlets(false);
    }
};

TEST_F(Guard, FeedbackStopsAtTheLimitOncePerOverflowAndRecovers)
{
    t_object* x = lw_box_new("hloop", 0, nullptr, nullptr);
    ASSERT_NE(x, nullptr);
    lw_box_setlabel(x, "fb");
    ASSERT_TRUE(lw_connect(x, 0, x, 0));
    // A second round gives another 1000 sends and a second error. This shows the guard resets
    // after an overflow and reports once per overflow.
    for (int round = 1; round <= 2; round++) {
        t_atom a;
        atom_setlong(&a, 0);
        lw_send(x, 0, gensym("int"), 1, &a);
        // 1000 nested sends go out, the 1001st is cut off with one error
        EXPECT_EQ(g_sent, 1000L * round);
        ASSERT_EQ(g_texts.size(), (size_t)round);
        EXPECT_EQ(g_texts.back(), "fb: stack overflow");
        EXPECT_EQ(g_text_boxes.back(), x);
    }
    lw_box_free(x);
}

TEST_F(Guard, AnUnlabelledBoxIsNamedByItsClass)
{
    t_object* x = lw_box_new("hloop", 0, nullptr, nullptr);
    ASSERT_NE(x, nullptr);
    lw_connect(x, 0, x, 0);
    t_atom a;
    atom_setlong(&a, 0);
    lw_send(x, 0, gensym("int"), 1, &a);
    ASSERT_EQ(g_texts.size(), 1u);
    EXPECT_EQ(g_texts[0], "hloop: stack overflow");
    lw_box_free(x);
}

TEST_F(Guard, AChainUpToTheLimitIsWhole)
{
    std::vector<t_object*> chain;
    // Depth 1000 is within the limit, so all 1000 sends go out and no text is posted.
    for (int i = 0; i < 1000; i++) {
        chain.push_back(lw_box_new("hloop", 0, nullptr, nullptr));
        if (i > 0)
            lw_connect(chain[i - 1], 0, chain[i], 0);
    }
    t_atom a;
    atom_setlong(&a, 0);
    lw_send(chain[0], 0, gensym("int"), 1, &a);
    EXPECT_EQ(g_sent, 1000);
    EXPECT_TRUE(g_texts.empty());
    for (t_object* x : chain)
        lw_box_free(x);
}

TEST_F(Guard, AClockRunningAwayAtOneInstantIsStoppedAfter1000Runs)
{
    t_object* x = lw_box_new("hloop", 0, nullptr, nullptr);
    lw_box_setlabel(x, "spin");
    t_atom a;
    atom_setfloat(&a, 0.5);
    double start = lw_now();
    // The first tick comes at 0.5 ms. After that, every re-arm lands at that same instant until
    // the guard stops the clock at 1000 runs, and time still moves on to start + 1.
    lw_send(x, 0, gensym("arm"), 1, &a);
    lw_advance(1);
    EXPECT_EQ(((t_loop*)x)->runs, 1000);
    ASSERT_EQ(g_texts.size(), 1u);
    EXPECT_EQ(g_texts[0], "spin: clock runs away at one instant, stopped");
    EXPECT_EQ(g_text_boxes[0], x);
    EXPECT_EQ(lw_now(), start + 1);
    // stopped: later advances do not run it
    lw_advance(1);
    EXPECT_EQ(((t_loop*)x)->runs, 1000);
    lw_box_free(x);
}

TEST_F(Guard, DeferredWorkQueueingItselfIsStoppedAfterAMillionRuns)
{
    for (const char* how : {"queue", "defer"}) {
        SCOPED_TRACE(how);
        g_texts.clear();
        t_object* x = lw_box_new("hloop", 0, nullptr, nullptr);
        lw_box_setlabel(x, "busy");
        lw_send(x, 0, gensym(how), 0, nullptr);
        lw_run_deferred();
        // The drain stops the self-queueing work at one million runs with one text. The counter is
        // not reset, so the second drain brings it to 2000000.
        EXPECT_EQ(((t_loop*)x)->deferred, 1000000);
        ASSERT_EQ(g_texts.size(), 1u);
        EXPECT_EQ(g_texts[0], "busy: deferred work runs away, stopped");
        // each drain counts afresh: the work runs again when asked again
        lw_send(x, 0, gensym(how), 0, nullptr);
        lw_run_deferred();
        EXPECT_EQ(((t_loop*)x)->deferred, 2000000);
        lw_box_free(x);
    }
}

TEST_F(Guard, ANonFiniteOrNegativeAdvanceDoesNotMoveTime)
{
    double start = lw_now();
    // Infinite, NaN and negative advances are all ignored, so time stays at start.
    lw_advance(INFINITY);
    lw_advance(NAN);
    lw_advance(-5);
    EXPECT_EQ(lw_now(), start);
}

// Assistance for an index past the last outlet: "default", as the objects
// answer the host (the lwhost command refuses such an index).
TEST(Assist, PastTheLastOutletIsDefault)
{
    lwtest::add_package();
    struct Row {
        const char* cls;
        long outlet;
    };
    const Row rows[] = {{"qgreater", 1}, {"qgrow", 3},   {"qputty", 1},  {"qidentical", 1}, {"qseek", 2},
                        {"qbranch", 1},  {"qchoose", 1}, {"qformula", 1}, {"qgates", 1},    {"Qstore", 1},
                        {"qcollect", 2}, {"qgroup", 1},  {"qrecent", 1},  {"qsegment", 1},  {"qweave", 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cls);
        t_atom args[1];
        atom_setlong(&args[0], 1);
        // qchoose is made with no arguments and every other class with int 1.
        long argc = std::string(r.cls) == "qchoose" ? 0 : 1;
        t_object* x = lw_box_new(r.cls, argc, args, nullptr);
        // qformula is made again with the symbol "in" as its argument, and that box is the one
        // checked.
        if (std::string(r.cls) == "qformula") {
            t_atom in;
            atom_setsym(&in, gensym("in"));
            x = lw_box_new(r.cls, 1, &in, nullptr);
        }
        ASSERT_NE(x, nullptr) << lw_box_why();
        // The index r.outlet equals the outlet count, so it is one past the last outlet.
        EXPECT_EQ(lw_box_outlets(x), r.outlet);
        char text[512];
        ASSERT_TRUE(lw_assist(x, ASSIST_OUTLET, r.outlet, text, sizeof text));
        EXPECT_STREQ(text, "default");
        lw_box_free(x);
    }
}

} // namespace
