// Random pedalling: every note-on gets exactly one note-off, held ones when
// the pedal lets go, and mute ends whatever is left.
#include "notecount.h"

namespace {

using notecount::g_counts;
using notecount::g_box;
using notecount::num;

TEST(Qpedal, EveryNoteEndsOnce)
{
    lwtest::observe(notecount::record_notes);
    g_box = lwtest::make("qpedal");
    ASSERT_NE(g_box, nullptr);
    static const char* const pedals[] = {"sust", "sustoff", "sost", "release", "mute"};
    // The last lambda sends a final mute, which ends every sounding or held note, so no note-on is
    // left without its note-off.
    notecount::run(
        30000, 5,
        [](auto pick) {
            switch (pick(0, 5)) {
            case 0:
            case 1:
                // Pitch -1 exercises the range check; the velocity is 0, a note-off, when pick
                // gives 0.
                lwtest::send(g_box, 0, "list", {num(pick(-1, 20)), num(pick(0, 1) ? pick(1, 127) : 0)});
                break;
            case 2:
                // A velocity goes to inlet 1, 0 when pick gives 0, then a pitch goes to inlet 0
                // and plays with it.
                lwtest::send(g_box, 1, "int", {num(pick(0, 2) ? pick(1, 127) : 0)});
                lwtest::send(g_box, 0, "int", {num(pick(0, 20))});
                break;
            case 3:
                // Pedal messages are sent with two pitches here and with none below; for sust,
                // sustoff, release and mute, no pitches means every pitch.
                lwtest::send(g_box, 0, pedals[pick(0, 4)], {num(pick(0, 20)), num(pick(0, 20))});
                break;
            case 4:
                lwtest::send(g_box, 0, pedals[pick(0, 4)]);
                break;
            default:
                lwtest::send(g_box, 0, "bang");
            }
        },
        [] { lwtest::send(g_box, 0, "mute"); });
    lw_box_free(g_box);
}

} // namespace
