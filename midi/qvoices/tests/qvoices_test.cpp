// Random notes into changing numbers of voices: every voice event that
// starts a note gets one that ends it, and no voice holds two notes.
#include "notecount.h"

namespace {

using notecount::g_counts;
using notecount::num;

t_object* g_box;

void record(t_object* owner, long outlet, t_symbol*, long argc, const t_atom* argv)
{
    if (owner != g_box || outlet != 0 || argc != 3)
        return;
    // the key is the voice: a busy voice must not take another note
    long voice = argv[0].a_w.w_long;
    if (argv[2].a_w.w_long != 0)
        g_counts.on(voice);
    else
        g_counts.off(voice);
}

TEST(Qvoices, EveryVoiceEndsOnce)
{
    lwtest::observe(record);
    g_box = lwtest::make("qvoices", {num(4)});
    ASSERT_NE(g_box, nullptr);
    notecount::run(
        30000, 3,
        [](auto pick) {
            switch (pick(0, 5)) {
            case 0:
            case 1:
            case 2:
                lwtest::send(g_box, 0, "int", {num(pick(0, 30))});
                break;
            case 3:
                lwtest::send(g_box, 1, "int", {num(pick(0, 3) ? pick(1, 127) : 0)});
                break;
            case 4:
                if (pick(0, 30) == 0)
                    lwtest::send(g_box, 2, "int", {num(pick(-1, 8))});
                break;
            default:
                if (pick(0, 10) == 0)
                    lwtest::send(g_box, 0, "bang");
            }
        },
        [] { lwtest::send(g_box, 0, "bang"); });
    lw_box_free(g_box);
}

} // namespace
