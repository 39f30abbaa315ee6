// Long runs of single notes, rolls and tremolos in logical time: every note
// started gets exactly one note-off (pitch 0 none), no later than its
// duration, and playing allocates nothing.
#include "noteledger.h"

#include <cmath>
#include <random>

namespace {

using ledger::g_ledger;
using ledger::num;
using ledger::send;

constexpr long kLongest = 1500; // no duration below is longer

TEST(Qroll, ThousandsOfNotesEachEndOnce)
{
    t_object* r = ledger::make("qroll");
    ASSERT_NE(r, nullptr);
    std::mt19937 rng(20240611);
    auto pick = [&](long lo, long hi) { return std::uniform_int_distribution<long>(lo, hi)(rng); };
    auto pitch = [&]() { return pick(0, 40) == 0 ? 0 : pick(1, 127); };
    auto duration = [&]() { return pick(0, 5) == 0 ? pick(-100, 0) : pick(1, kLongest); };
    lw_memstats before = lw_memory();

    for (int i = 0; i < 20000; i++) {
        switch (pick(0, 19)) {
        case 0:
        case 1:
        case 2:
            send(r, 0, "int", {num(pitch())});
            break;
        case 3:
            send(r, 0, "list", {num(pitch()), num(pick(-5, 140)), num(pick(-50, kLongest))});
            break;
        case 4:
            send(r, 0, "roll",
                 {num(pick(0, 800)), num(pitch()), num(pick(0, 127)), num(pick(-1, 400)), num(pick(0, 120))});
            break;
        case 5:
        case 6: {
            static const char* modes[] = {"trem", "up", "down", "updown"};
            std::vector<t_atom> list{num(pick(0, 900))};
            for (long n = pick(1, 8); n > 0; n--)
                list.push_back(num(pitch()));
            send(r, pick(0, 3) == 0 ? 1 : 0, modes[pick(0, 3)], list);
            break;
        }
        case 7:
            send(r, 3, "int", {num(pick(0, 4) == 0 ? 0 : pick(1, 120))});
            break;
        case 8:
            send(r, pick(1, 2), "int", {num(pick(1, 127))});
            break;
        case 9:
            if (pick(0, 1))
                send(r, 0, "link", {num(pick(1, 127)), num(pick(1, 127))});
            else
                send(r, 0, "linkoff", {num(pick(1, 127))});
            break;
        case 10:
            send(r, 0, "vel", {num(pick(0, 127)), num(pick(0, 127))});
            break;
        case 11:
            send(r, 0, "dur", {num(pick(0, 127)), num(pick(0, 2) ? 0 : duration())});
            break;
        case 12:
            send(r, 0, "rate", {num(pick(0, 127)), num(pick(-10, 150))});
            break;
        case 13:
            send(r, 0, "bang");
            break;
        case 14: {
            static const char* stops[] = {"stop", "flush", "mute", "clear"};
            send(r, 0, stops[pick(0, 3)]);
            break;
        }
        case 15:
            send(r, 0, "mute", {num(pitch()), num(pitch())});
            break;
        case 16: {
            t_atom f;
            atom_setfloat(&f, (double)pitch() + 0.5);
            send(r, 0, "float", {f});
            break;
        }
        default:
            break;
        }
        lw_advance((double)pick(0, 25));
    }
    // every repetition ends by its total time; then every pending note-off falls due
    lw_advance(kLongest + 3000);

    EXPECT_EQ(lw_memory().allocations, before.allocations);
    ledger::expect_every_note_ended(20000, kLongest);
    // nothing is left to flush
    long ons = g_ledger.ons();
    send(r, 0, "flush");
    lw_advance(10000);
    EXPECT_EQ(g_ledger.ons(), ons);
    EXPECT_EQ(g_ledger.faults, 0);
    lw_box_free(r);
}

// A full queue of 127 long notes: each further note ends the earliest
// pending one at once, whatever mix of retriggers and pitch 0 fills it.
TEST(Qroll, FullQueueEndsTheEarliestNote)
{
    t_object* r = ledger::make("qroll", {num(100), num(100000)});
    ASSERT_NE(r, nullptr);
    for (long p = 1; p <= 127; p++) {
        send(r, 0, "int", {num(p)});
        lw_advance(1);
    }
    EXPECT_EQ(g_ledger.sounding(), 127);
    // pitch 0 takes a slot of its own: the earliest note, pitch 1, ends
    send(r, 0, "int", {num(0)});
    EXPECT_EQ(g_ledger.pitches[1].offs, 1);
    EXPECT_EQ(g_ledger.sounding(), 126);
    // pitch 1 again: the earliest is now pitch 2
    send(r, 0, "int", {num(1)});
    EXPECT_EQ(g_ledger.pitches[2].offs, 1);
    EXPECT_EQ(g_ledger.sounding(), 126);
    std::mt19937 rng(7);
    for (long i = 0; i < 5000; i++) {
        send(r, 0, "int", {num(std::uniform_int_distribution<long>(0, 127)(rng))});
        lw_advance(1);
        ASSERT_LE(g_ledger.sounding(), 127) << i;
    }
    EXPECT_EQ(g_ledger.faults, 0) << (g_ledger.firstfaults.empty() ? "" : g_ledger.firstfaults[0]);
    send(r, 0, "flush");
    EXPECT_EQ(g_ledger.sounding(), 0);
    for (const auto& [p, n] : g_ledger.pitches)
        EXPECT_EQ(p == 0 ? 0 : n.ons, n.offs) << "pitch " << p;
    lw_box_free(r);
}

// Durations from the tables accept any value. One that brings the off-time to
// 0 (the time a slot holds when empty), below it, or past the clock's range
// still ends its note exactly once: at once, or by flush.
TEST(Qroll, AnyTableDurationEndsItsNote)
{
    t_object* r = ledger::make("qroll");
    ASSERT_NE(r, nullptr);
    lw_advance(std::ceil(lw_now()) - lw_now() + 100);
    long now = gettime();
    send(r, 0, "dur", {num(61), num(-now)});
    send(r, 0, "dur", {num(62), num(-now - 5)});
    send(r, 0, "dur", {num(63), num(2147483647)});
    send(r, 0, "int", {num(61)});
    EXPECT_EQ(g_ledger.pitches[61].offs, 0); // in order: after its note-on
    lw_advance(0);
    EXPECT_EQ(g_ledger.pitches[61].offs, 1);
    send(r, 0, "int", {num(63)});
    send(r, 0, "int", {num(62)});
    send(r, 0, "int", {num(60)});
    lw_advance(0);
    EXPECT_EQ(g_ledger.pitches[62].offs, 1);
    EXPECT_EQ(g_ledger.pitches[60].offs, 0);
    lw_advance(1000);
    EXPECT_EQ(g_ledger.pitches[60].offs, 1);
    EXPECT_EQ(g_ledger.pitches[63].offs, 0);
    send(r, 0, "flush");
    EXPECT_EQ(g_ledger.pitches[63].offs, 1);
    EXPECT_EQ(g_ledger.sounding(), 0);
    EXPECT_EQ(g_ledger.faults, 0) << (g_ledger.firstfaults.empty() ? "" : g_ledger.firstfaults[0]);
    lw_box_free(r);
}

// A patch that answers a note-off with a new note into the same object while
// the queue is full (retriggers included, whose own note-offs are answered
// too): every answer finds the queue whole and every note still ends exactly
// once, pitch 0 never.
TEST(Qroll, NoteOffsAnsweredByNewNotesInAFullQueue)
{
    t_object* r = ledger::make("qroll", {num(100), num(1000)});
    ASSERT_NE(r, nullptr);
    for (long p = 1; p <= 127; p++) {
        send(r, 0, "int", {num(p)});
        lw_advance(1);
    }
    ledger::answer_note_offs(300, 1, 127);
    send(r, 0, "int", {num(0)});
    send(r, 0, "int", {num(64)});
    ledger::stop_answering();
    EXPECT_EQ(ledger::g_answers.sent, 300);
    EXPECT_EQ(g_ledger.ons(), 127 + 2 + 300);
    EXPECT_LE(g_ledger.sounding(), 127);
    lw_advance(2000);
    EXPECT_EQ(g_ledger.faults, 0) << (g_ledger.firstfaults.empty() ? "" : g_ledger.firstfaults[0]);
    EXPECT_EQ(g_ledger.sounding(), 0);
    for (const auto& [p, n] : g_ledger.pitches)
        EXPECT_EQ(p == 0 ? 0 : n.ons, n.offs) << "pitch " << p;
    lw_box_free(r);
}

} // namespace
