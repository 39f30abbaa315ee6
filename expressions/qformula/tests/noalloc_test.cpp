// After creation, evaluating qformula over numbers, lists, seeds and bangs
// allocates nothing, and freeing it returns every host block.
#include "lwhost.h"
#include "newcount.h"
#include "package.h"

#include <gtest/gtest.h>

#include <vector>

using lwtest::g_news;

TEST(QformulaMemory, EvaluationAllocatesNothing)
{
    lwtest::add_package();
    lw_set_text_handler([](lw_event, const char*) {});
    std::vector<t_atom> text;
    // Every word is a symbol, 7 included; the terms fn, iy-1, in-3 and fC make the object fill
    // inputs, earlier results and the constant.
    for (const char* w : {"sqrt", "(", "fn", "*", "fn", ")", "+", "iy-1", "%", "7", "+", "in-3", "*", "fC"}) {
        t_atom a;
        atom_setsym(&a, gensym(w));
        text.push_back(a);
    }
    // Taken before creation, so after freeing, the live block count must be back here.
    lw_memstats start = lw_memory();
    const char* why = nullptr;
    t_object* f = lw_box_new("qformula", (long)text.size(), text.data(), &why);
    ASSERT_NE(f, nullptr) << why;
    t_atom list[256];
    for (int i = 0; i < 256; i++)
        atom_setlong(&list[i], i - 100);
    t_atom one;
    atom_setfloat(&one, 0.25);
    // Taken after creation, so the checks below count only what evaluation allocates.
    lw_memstats before = lw_memory();
    std::size_t news = g_news;
    // Each round sends a full 256-member list, a number, a constant at inlet 1, a bang, a seed and
    // a clear.
    for (int i = 0; i < 2000; i++) {
        lw_send(f, 0, gensym("list"), 256, list);
        lw_send(f, 0, gensym("int"), 1, &list[i % 256]);
        lw_send(f, 1, gensym("float"), 1, &one);
        lw_send(f, 0, gensym("bang"), 0, nullptr);
        lw_send(f, 1, gensym("seed"), 3, list);
        lw_send(f, 0, gensym("clear"), 0, nullptr);
    }
    EXPECT_EQ(lw_memory().allocations, before.allocations);
    EXPECT_EQ(g_news, news);
    lw_box_free(f);
    // the results list and the expression are returned
    EXPECT_EQ(lw_memory().live, start.live);
}
