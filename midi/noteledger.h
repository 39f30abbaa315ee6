// For the MIDI objects' unit tests: loads the externals built beside the test
// program and keeps a ledger of the notes one object sends, checking as they
// come that every note-off ends a sounding note of its pitch and that no pitch
// is struck twice without a note-off between.
#pragma once

#include "harness.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ledger {

struct Pitch {
    long ons = 0;
    long offs = 0;
    bool sounding = false;
    double since = 0;
};

struct Ledger {
    t_object* box = nullptr;
    long velocity = -1; // the velocity sent just before the next pitch
    std::map<long, Pitch> pitches;
    double longest = 0; // longest time a note sounded
    long faults = 0;
    std::vector<std::string> firstfaults;

    void fault(const std::string& what)
    {
        if (firstfaults.size() < 10)
            firstfaults.push_back("@" + std::to_string(lw_now()) + " " + what);
        faults++;
    }

    void event(long outlet, long value)
    {
        if (outlet == 1) {
            if (velocity >= 0)
                fault("two velocities in a row");
            velocity = value;
            return;
        }
        if (velocity < 0) {
            fault("pitch " + std::to_string(value) + " without a velocity");
            return;
        }
        Pitch& p = pitches[value];
        if (velocity > 0) {
            p.ons++;
            if (value != 0) {
                if (p.sounding)
                    fault("pitch " + std::to_string(value) + " struck while sounding");
                p.sounding = true;
                p.since = lw_now();
            }
        } else {
            p.offs++;
            if (value == 0)
                fault("a note-off for pitch 0");
            else if (!p.sounding)
                fault("note-off for silent pitch " + std::to_string(value));
            else if (lw_now() - p.since > longest)
                longest = lw_now() - p.since;
            p.sounding = false;
        }
        velocity = -1;
    }

    long sounding() const
    {
        long n = 0;
        for (const auto& [pitch, p] : pitches)
            n += p.sounding;
        return n;
    }
    long ons() const
    {
        long n = 0;
        for (const auto& [pitch, p] : pitches)
            n += p.ons;
        return n;
    }
};

inline Ledger g_ledger;

// After a long run: no fault, more than `ons` notes struck and none sounding
// longer than `longest` ms, every pitch ended as often as struck (pitch 0
// never), and nothing left sounding.
inline void expect_every_note_ended(long ons, double longest)
{
    EXPECT_EQ(g_ledger.faults, 0) << (g_ledger.firstfaults.empty() ? "" : g_ledger.firstfaults[0]);
    EXPECT_GT(g_ledger.ons(), ons);
    EXPECT_LE(g_ledger.longest, longest);
    for (const auto& [pitch, p] : g_ledger.pitches) {
        if (pitch == 0)
            EXPECT_EQ(p.offs, 0);
        else
            EXPECT_EQ(p.ons, p.offs) << "pitch " << pitch;
    }
    EXPECT_EQ(g_ledger.sounding(), 0);
}

inline void record(t_object* owner, long outlet, t_symbol*, long argc, const t_atom* argv)
{
    if (owner != g_ledger.box)
        return;
    if (argc != 1 || argv[0].a_type != A_LONG) {
        g_ledger.fault("not an int");
        return;
    }
    g_ledger.event(outlet, argv[0].a_w.w_long);
}

inline void load_externals()
{
    static bool done = false;
    if (!done)
        lwtest::observe(record);
    done = true;
}

inline t_object* make(const char* cls, std::vector<t_atom> args = {})
{
    load_externals();
    t_object* x = lwtest::make(cls, std::move(args));
    g_ledger = Ledger{};
    g_ledger.box = x;
    return x;
}

inline t_atom num(long v) { return lwtest::num((double)v); }
using lwtest::send;

// A patch that answers the box's note-offs with new notes into the box, sent
// while the note-off is still going out: `count` answers, with pitches from
// `first` on, wrapping after `span`.
struct Answers {
    long count = 0;
    long first = 0;
    long span = 1;
    long sent = 0;
};

inline Answers g_answers;

inline void record_and_answer(t_object* owner, long outlet, t_symbol* s, long argc, const t_atom* argv)
{
    bool noteoff = owner == g_ledger.box && outlet == 0 && g_ledger.velocity == 0;
    record(owner, outlet, s, argc, argv);
    if (!noteoff || g_answers.sent >= g_answers.count)
        return;
    t_atom a = num(g_answers.first + g_answers.sent % g_answers.span);
    g_answers.sent++;
    lw_send(owner, 0, gensym("int"), 1, &a);
}

// Answers from now on; `stop_answering` goes back to the plain ledger.
inline void answer_note_offs(long count, long first, long span)
{
    g_answers = Answers{count, first, span, 0};
    lw_set_outlet_handler(record_and_answer);
}

inline void stop_answering() { lw_set_outlet_handler(record); }

} // namespace ledger
