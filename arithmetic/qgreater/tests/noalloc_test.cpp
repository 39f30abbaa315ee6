// After creation, list messages through qgreater allocate nothing.
#include "lwhost.h"
#include "newcount.h"
#include "package.h"

#include <gtest/gtest.h>


using lwtest::g_news;

TEST(QgreaterMemory, TenThousandListsAllocateNothing)
{
    lwtest::add_package();
    lw_set_text_handler([](lw_event, const char*) {});
    const char* why = nullptr;
    t_atom args[3];
    for (int i = 0; i < 3; i++)
        atom_setlong(&args[i], i);
    t_object* a = lw_box_new("qgreater", 3, args, &why);
    ASSERT_NE(a, nullptr) << why;
    t_object* b = lw_box_new("qgreater", 0, nullptr, &why);
    ASSERT_NE(b, nullptr) << why;
    // b takes a's output at its left inlet, so every output of a is also processed by b inside the
    // measured loop.
    ASSERT_TRUE(lw_connect(a, 0, b, 0));
    t_atom list[256];
    for (int i = 0; i < 256; i++)
        atom_setfloat(&list[i], i * 0.5);
    t_symbol* s_list = gensym("list");
    t_symbol* s_bang = gensym("bang");
    lw_memstats before = lw_memory();
    // Both the host's memory statistics and g_news are sampled before the loop, so an allocation
    // seen by either one fails the test.
    std::size_t news = g_news;
    for (int i = 0; i < 10000; i++) {
        // i % 2 alternates the 256-member list between inlets 0 and 1, and every pass ends with a
        // bang at inlet 0.
        lw_send(a, i % 2, s_list, 256, list);
        lw_send(a, 0, s_bang, 0, nullptr);
    }
    lw_memstats after = lw_memory();
    EXPECT_EQ(after.allocations, before.allocations);
    // Unchanged live memory must hold as well as an unchanged allocation count.
    EXPECT_EQ(after.live, before.live);
    EXPECT_EQ(g_news, news);
    // the setter is the one place that resizes
    t_atom n;
    atom_setlong(&n, 512);
    lw_send(a, 0, gensym("maxlistsize"), 1, &n);
    // Measured against the baseline taken before the loop, the one resize to 512 must add exactly
    // three allocations.
    EXPECT_EQ(lw_memory().allocations, before.allocations + 3);
    lw_box_free(a);
    lw_box_free(b);
}
