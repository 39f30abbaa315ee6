// Long runs of strums and single notes in logical time, dense enough that
// the note-off queue is full thousands of times: every note started gets exactly one note-off (pitch 0
// none), no later than its duration, and playing allocates nothing.
#include "noteledger.h"

#include <random>

namespace {

using ledger::g_ledger;
using ledger::num;
using ledger::send;

constexpr long kLongest = 1500;

TEST(Qpluck, ThousandsOfNotesEachEndOnce)
{
    t_object* p = ledger::make("qpluck");
    ASSERT_NE(p, nullptr);
    std::mt19937 rng(1861);
    auto pick = [&](long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(rng); };
    // mostly MIDI pitches, now and then 0 or one outside the MIDI range
    auto pitch = [&]() {
        long k = pick(0, 60);
        return k == 0 ? 0 : k == 1 ? pick(-20, -1) : k == 2 ? pick(128, 400) : pick(1, 127);
    };
    lw_memstats before = lw_memory();

    for (int i = 0; i < 20000; i++) {
        switch (pick(0, 15)) {
        case 0:
        case 1:
        case 2:
        case 3:
            send(p, 0, "int", {num(pitch())});
            break;
        case 4:
        case 5: {
            static const char* modes[] = {"list", "up", "down", "updown"};
            std::vector<t_atom> chord;
            for (long n = pick(1, 16); n > 0; n--)
                chord.push_back(num(pitch()));
            send(p, pick(0, 4) == 0 ? pick(1, 3) : 0, modes[pick(0, 3)], chord);
            break;
        }
        case 6:
            send(p, pick(0, 3), "bang");
            break;
        case 7:
            send(p, 3, "int", {num(pick(0, 3) == 0 ? 0 : pick(1, 60))});
            break;
        case 8:
            send(p, 2, "int", {num(pick(-10, kLongest))});
            break;
        case 9:
            send(p, 1, "int", {num(pick(1, 127))});
            break;
        case 10:
            send(p, 0, pick(0, 9) ? "harp" : "pick", {num(pick(0, 3) == 0 ? 0 : pitch())});
            break;
        case 11:
            send(p, 0, "mute", {num(pitch()), num(pitch()), num(pitch())});
            break;
        case 12:
            if (pick(0, 9) == 0) {
                static const char* ends[] = {"mute", "flush", "clear"};
                send(p, 0, ends[pick(0, 2)]);
            }
            break;
        default:
            break;
        }
        lw_advance((double)pick(0, 8));
    }
    lw_advance(kLongest + 1000);

    EXPECT_EQ(lw_memory().allocations, before.allocations);
    ledger::expect_every_note_ended(15000, kLongest);
    lw_box_free(p);
}

// In pick mode a note released early is the last pitch; when the queue is
// full with its slot at the head, no note-off is sent twice or for pitch 0.
TEST(Qpluck, FullQueueWithReleasedHead)
{
    t_object* p = ledger::make("qpluck", {num(64), num(100000)});
    ASSERT_NE(p, nullptr);
    send(p, 0, "harp");
    for (long k = 1; k <= 127; k++) {
        send(p, 0, "int", {num(k)});
        lw_advance(1);
    }
    EXPECT_EQ(g_ledger.sounding(), 127);
    for (long round = 0; round < 300; round++) {
        long k = 1 + round % 127;
        // release the earliest by hand, then a new pitch takes its slot
        send(p, 0, "mute", {num(k)});
        send(p, 0, "int", {num(1000 + round)});
        lw_advance(1);
        EXPECT_EQ(g_ledger.pitches[k].offs, g_ledger.pitches[k].ons) << round;
    }
    EXPECT_EQ(g_ledger.faults, 0) << (g_ledger.firstfaults.empty() ? "" : g_ledger.firstfaults[0]);
    send(p, 0, "flush");
    EXPECT_EQ(g_ledger.sounding(), 0);
    for (const auto& [pitch, n] : g_ledger.pitches)
        EXPECT_EQ(n.ons, n.offs) << "pitch " << pitch;
    lw_box_free(p);
}

// A patch that answers a note-off with a new note into the same object while
// the queue is full: the note-off that makes room goes out once the new note
// is in place, so each answer finds the queue whole and every note still ends
// exactly once.
TEST(Qpluck, NoteOffsAnsweredByNewNotesInAFullQueue)
{
    t_object* p = ledger::make("qpluck", {num(64), num(1000)});
    ASSERT_NE(p, nullptr);
    send(p, 0, "harp");
    for (long k = 1; k <= 127; k++) {
        send(p, 0, "int", {num(k)});
        lw_advance(1);
    }
    ledger::answer_note_offs(60, 1000, 1000);
    send(p, 0, "int", {num(500)});
    ledger::stop_answering();
    EXPECT_EQ(ledger::g_answers.sent, 60);
    EXPECT_EQ(g_ledger.ons(), 127 + 1 + 60);
    EXPECT_LE(g_ledger.sounding(), 127);
    lw_advance(2000);
    EXPECT_EQ(g_ledger.faults, 0) << (g_ledger.firstfaults.empty() ? "" : g_ledger.firstfaults[0]);
    EXPECT_EQ(g_ledger.sounding(), 0);
    for (const auto& [pitch, n] : g_ledger.pitches)
        EXPECT_EQ(n.ons, n.offs) << "pitch " << pitch;
    lw_box_free(p);
}

} // namespace
