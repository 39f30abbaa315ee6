// Thousands of notes, with sustain, durations of 0 and less, list pitches of
// any value and a queue that fills: each note started gets one note-off.
#include "notecount.h"

namespace {

using notecount::g_counts;
using notecount::num;

t_object* g_box;
long g_channel, g_velocity;

void record(t_object* owner, long outlet, t_symbol*, long, const t_atom* argv)
{
    if (owner != g_box)
        return;
    long v = argv[0].a_w.w_long;
    if (outlet == 2)
        g_channel = v;
    else if (outlet == 1)
        g_velocity = v;
    else if (g_velocity > 0)
        g_counts.on(g_channel * 1000 + v);
    else
        g_counts.off(g_channel * 1000 + v);
}

TEST(Qplay, EveryNoteEndsOnce)
{
    lwtest::observe(record);
    g_box = lwtest::make("qplay");
    ASSERT_NE(g_box, nullptr);
    notecount::run(
        6000, 7,
        [](auto pick) {
            switch (pick(0, 7)) {
            case 0:
            case 1:
                lwtest::send(g_box, 0, "int", {num(pick(0, 20))});
                break;
            case 2:
                // pitches anywhere, -1 included; durations of 0 and less
                lwtest::send(g_box, 0, "list",
                             {num(pick(-2, 3)), num(pick(1, 127)), num(pick(-20, 2000)), num(pick(0, 2))});
                break;
            case 3:
            {
                // a velocity of 0 would make note-ons that read as note-offs
                long inlet = pick(1, 3);
                lwtest::send(g_box, inlet, "int", {num(inlet == 1 ? pick(1, 127) : pick(-1, 900))});
            }
                break;
            case 4:
                lwtest::send(g_box, 0, "sustain", {num(pick(-1, 1))});
                break;
            case 5:
                if (pick(0, 20) == 0)
                    lwtest::send(g_box, 0, pick(0, 1) ? "flush" : "bang");
                break;
            default:
                // bursts that fill the queue
                if (pick(0, 10) == 0)
                    for (long k = pick(0, 600); k > 0; k--)
                        lwtest::send(g_box, 0, "list", {num(pick(0, 127)), num(1), num(pick(1, 5000)), num(1)});
            }
        },
        [] { lw_advance(10000); });
    lw_box_free(g_box);
}

} // namespace
