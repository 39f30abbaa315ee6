// A long loop fed straight back: every index goes back to the right inlet as
// a bang the moment it leaves. The indices come out once each, in order,
// with no nesting and no allocation, then one done bang.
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

TEST(Qcycle, AHundredThousandIndicesFedStraightBack)
{
    lwtest::observe(record);
    lw_set_text_handler(text);
    g_loop = lwtest::make("qcycle", {lwtest::num(7), lwtest::num(100007)});
    ASSERT_NE(g_loop, nullptr);
    g_indices.reserve(100000);
    g_texts.clear();
    lw_memstats before = lw_memory();
    lwtest::send(g_loop, 0, "bang");
    // nothing leaves inside the message that started the loop
    EXPECT_TRUE(g_indices.empty());
    lw_run_deferred();
    EXPECT_EQ(lw_memory().allocations, before.allocations);
    ASSERT_EQ(g_indices.size(), (size_t)100000);
    for (long i = 0; i < 100000; i++)
        ASSERT_EQ(g_indices[i], 7 + i);
    EXPECT_EQ(g_done, 1);
    // no "stack overflow" or any other report
    EXPECT_TRUE(g_texts.empty()) << g_texts.front();
    lw_box_free(g_loop);
}

} // namespace
