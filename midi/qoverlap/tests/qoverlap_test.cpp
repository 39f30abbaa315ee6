// Long legato runs with overlaps raised and lowered, pitch 0 among the
// notes: each note started gets one note-off, tails in time order.
#include "notecount.h"

namespace {

using notecount::g_counts;
using notecount::g_box;
using notecount::num;

TEST(Qoverlap, EveryNoteEndsOnce)
{
    lwtest::observe(notecount::record_notes);
    g_box = lwtest::make("qoverlap", {num(64), num(500), num(40)});
    ASSERT_NE(g_box, nullptr);
    notecount::run(
        30000, 11,
        [](auto pick) {
            switch (pick(0, 6)) {
            case 0:
            case 1:
            case 2:
                lwtest::send(g_box, 0, "int", {num(pick(0, 12))});
                break;
            case 3:
                lwtest::send(g_box, 3, "int", {num(pick(-1, 400))});
                break;
            case 4:
                lwtest::send(g_box, pick(1, 2), "int", {num(pick(-1, 200))});
                break;
            case 5:
                lwtest::send(g_box, 0, "list", {num(pick(0, 12)), num(pick(0, 2) ? 90 : 0)});
                break;
            default:
                lwtest::send(g_box, 0, pick(0, 3) ? "off" : "flush");
            }
        },
        [] {
            lw_advance(10000);
            lwtest::send(g_box, 0, "off");
        });
    lw_box_free(g_box);
}

} // namespace
