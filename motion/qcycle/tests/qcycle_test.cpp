// Loops fed straight back: every index goes back to the right inlet as a bang
// the moment it leaves. The indices come out once each, in order, never
// nested and without allocating, then one done bang. The host runs at most
// 1000 rounds of one box's queued work before it is done; a longer loop is
// cut there by the host, and the object starts the next loop afresh.
#include "harness.h"

#include <string>
#include <vector>

namespace {

t_object* g_loop = nullptr;
std::vector<long> g_indices;
long g_done = 0;
std::vector<std::string> g_texts;

void record(t_object* owner, long outlet, t_symbol*, long argc, const t_atom* argv)
{
    if (owner != g_loop)
        return;
    if (outlet == 1) {
        g_done++;
        return;
    }
    g_indices.push_back(argc > 0 ? atom_getlong(argv) : -1);
    // the usual loop: straight back as a bang
    lw_send(g_loop, 2, gensym("bang"), 0, nullptr);
}

void text(lw_event, const char* s) { g_texts.push_back(s); }

void run(long start, long end)
{
    g_indices.clear();
    g_done = 0;
    g_texts.clear();
    lwtest::send(g_loop, 0, "list", {lwtest::num(start), lwtest::num(end)});
    // nothing leaves inside the message that started the loop
    EXPECT_TRUE(g_indices.empty());
    lw_run_deferred();
}

TEST(Qcycle, LoopsFedStraightBack)
{
    lwtest::observe(record);
    lw_set_text_handler(text);
    g_loop = lwtest::make("qcycle");
    ASSERT_NE(g_loop, nullptr);
    g_indices.reserve(20000);

    // a thousand indices: nested, they would pass the host's depth guard
    lw_memstats before = lw_memory();
    run(7, 1007);
    EXPECT_EQ(lw_memory().allocations, before.allocations);
    ASSERT_EQ(g_indices.size(), (size_t)1000);
    for (long i = 0; i < 1000; i++)
        ASSERT_EQ(g_indices[i], 7 + i);
    EXPECT_EQ(g_done, 1);
    EXPECT_TRUE(g_texts.empty()) << g_texts.front();

    // a loop of many thousands runs to its end: each index is deferred work
    // of its own, never nested
    run(0, 20000);
    ASSERT_EQ(g_indices.size(), (size_t)20000);
    EXPECT_EQ(g_indices.back(), 19999);
    EXPECT_EQ(g_done, 1);
    EXPECT_TRUE(g_texts.empty());

    // the next loop starts afresh and runs to its end
    run(-3, 2);
    EXPECT_EQ(g_indices, (std::vector<long>{-3, -2, -1, 0, 1}));
    EXPECT_EQ(g_done, 1);
    EXPECT_TRUE(g_texts.empty());
    lw_box_free(g_loop);
}

} // namespace
