// What a script cannot send: an atom of a type other than int, float or
// symbol among the labels given to "set".
#include "harness.h"

#include <string>

namespace {

std::vector<std::string> posts;
std::string selector;

void on_text(lw_event kind, const char* text)
{
    if (kind == LW_POST)
        posts.push_back(text);
}

void on_output(t_object*, long, t_symbol* sel, long, const t_atom*) { selector = sel->s_name; }

t_atom sym(const char* s)
{
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

TEST(Qheader, SetWithAnAtomOfAnotherType)
{
    lwtest::observe(on_output);
    t_object* x = lwtest::make("qheader", {sym("a"), sym("b"), sym("c")});
    ASSERT_NE(x, nullptr);
    lw_set_text_handler(on_text);
    t_atom odd;
    odd.a_type = A_GIMME;
    odd.a_w.w_long = 7;
    lwtest::send(x, 0, "set", {odd, sym("y"), odd});
    lw_set_text_handler(nullptr);
    // posted once per such atom; its label stays as it was
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0], "Invalid List Member");
    EXPECT_EQ(posts[1], "Invalid List Member");
    const char* want[] = {"a", "y", "c"};
    for (long i = 0; i < 3; i++) {
        selector.clear();
        lwtest::send(x, i, "bang");
        EXPECT_EQ(selector, want[i]) << "inlet " << i;
    }
    lw_box_free(x);
}

} // namespace
