// The linear search (search::find_all) against the plain reading of every
// start position, and qseek, qlocate and qfindseq through the host against a
// plain model of their rules: many short random lists over a few values, so
// that matches, near-matches, wildcards, NaN and -0.0 come up all the time.
#include "search.h"
#include "testbox.h"

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Atoms = std::vector<t_atom>;

// Draws one member from a handful of values so that equal members come up often: ints 0 or 1 take
// three of the cases, then int 2, a signed zero, NaN or 1.0, and 0.0. Symbols "a" and "b" come
// only when syms is set, because rng() % 7 never reaches the default case.
t_atom pick(std::mt19937& rng, bool syms)
{
    static const char* names[] = {"a", "b"};
    switch (rng() % (syms ? 9 : 7)) {
    case 0:
    case 1:
    case 2:
        return lw::along((t_atom_long)(rng() % 2));
    case 3:
        return lw::along(2);
    case 4:
        // Both signs of zero, which == treats as equal, so a value comparison matches them.
        return lw::afloat(rng() % 2 ? 0.0 : -0.0);
    case 5:
        // NaN one time in three; NaN is never == to anything, itself included, so same_value
        // rejects it wherever it stands.
        return lw::afloat(rng() % 3 == 0 ? std::numeric_limits<double>::quiet_NaN() : 1.0);
    case 6:
        return lw::afloat(0.0);
    default:
        return lw::asym(gensym(names[rng() % 2]));
    }
}

// n members, each drawn on its own by pick.
Atoms random_list(std::mt19937& rng, long n, bool syms)
{
    Atoms a(n);
    for (auto& m : a)
        m = pick(rng, syms);
    return a;
}

// Every start position tried in turn, every member compared: the reading the
// rules give.
template <class Match>
std::vector<long> plain(const Atoms& st, const Atoms& s, bool wrap, Match match)
{
    // Start positions in increasing order, the order find_all reports them in, so the two texts
    // compare directly.
    std::vector<long> out;
    long c = (long)st.size(), n = (long)s.size();
    if (n < 1 || n > c)
        return out;
    // With wrap every start up to c - 1 is tried and the index runs on modulo c. For example, with
    // c = 4 and n = 3, wrap tries p = 0 .. 3 and p = 3 reads st[3], st[0], st[1]; without wrap
    // only p = 0 and 1 are tried.
    for (long p = 0; p <= (wrap ? c - 1 : c - n); p++) {
        bool all = true;
        for (long j = 0; j < n && all; j++)
            all = match(s[j], st[(p + j) % c]);
        if (all)
            out.push_back(p);
    }
    return out;
}

// Collects find_all's positions; stopafter below 0 takes them all, and a positive value makes
// found return false once that many are in, so 1 gives only the first position.
template <class Role, class Eq>
std::vector<long> linear(const Atoms& st, const Atoms& s, bool wrap, Role role, Eq eq, long stopafter = -1)
{
    // One slot per sought member for the border table and one per stored member for the marks,
    // plus a spare, so even an empty list gets a buffer of one slot.
    std::vector<t_atom> table(s.size() + 1), marks(st.size() + 1);
    std::vector<long> out;
    // A Seq without head: the sought atoms are read as they stand, with no selector before them.
    search::find_all(st.data(), (t_atom_long)st.size(), search::Seq{s.data(), (t_atom_long)s.size()}, wrap, role,
                     eq, search::Work{table.data(), marks.data()}, [&](t_atom_long p) {
                         out.push_back(p);
                         return stopafter < 0 || (long)out.size() < stopafter;
                     });
    return out;
}

bool isnan_atom(const t_atom& a) { return a.a_type == A_FLOAT && std::isnan(a.a_w.w_float); }

// Floats by ==, so 0.0 equals -0.0 and NaN equals nothing; any other type by the union's w_long
// word. The callers check that the types agree first.
bool same_value(const t_atom& a, const t_atom& b)
{
    return a.a_type == A_FLOAT ? a.a_w.w_float == b.a_w.w_float : a.a_w.w_long == b.a_w.w_long;
}

// Positions as "0 3 " and so on, trailing space included, so that the assertions compare one
// string and print it when they fail.
std::string text(const std::vector<long>& v)
{
    std::string s;
    for (long p : v)
        s += std::to_string(p) + " ";
    return s;
}

// Each atom as its type and its w_long word; a float shows through the union as its bits.
std::string text(const Atoms& v)
{
    std::string s;
    for (const t_atom& a : v)
        s += std::to_string(a.a_type) + ":" + std::to_string(a.a_w.w_long) + " ";
    return s;
}

// A sought list now and then much longer than the rest, with wildcards
// between short runs, so that the plain way past kMaxRuns is taken too.
Atoms sought(std::mt19937& rng, bool syms, long c)
{
    // One time in forty a list of 60 to 99 members; with syms, int 0 alternates with symbol "a".
    // With "a" as the wildcard each 0 is a run of its own, so 65 members or more give over
    // kMaxRuns runs.
    if (rng() % 40 == 0) {
        Atoms s;
        long n = 60 + (long)(rng() % 40);
        for (long j = 0; j < n; j++)
            s.push_back(j % 2 && syms ? lw::asym(gensym("a")) : lw::along(0));
        return s;
    }
    // Lengths from 0 to c + 2, so empty sought lists and lists longer than the stored one come up
    // too.
    return random_list(rng, (long)(rng() % (c + 3)), syms);
}

Atoms stored_list(std::mt19937& rng, bool syms)
{
    // One time in forty, 100 to 159 ints of 0 with a single 1 among them, so a run of zeros in the
    // sought list matches at many overlapping starts.
    if (rng() % 40 == 0) {
        Atoms a(100 + rng() % 60, lw::along(0));
        a[rng() % a.size()] = lw::along(1);
        return a;
    }
    return random_list(rng, (long)(rng() % 14), syms);
}

// Every member is a Key and equality is atom identity, so find_all must give exactly the plain
// positions; stopping after one must give the same first position.
TEST(FindAll, IdentityAsThePlainReading)
{
    std::mt19937 rng(1);
    auto key = [](const t_atom&) { return search::Role::Key; };
    for (int trial = 0; trial < 60000; trial++) {
        Atoms st = stored_list(rng, true), s = sought(rng, true, (long)st.size());
        bool wrap = rng() % 2;
        auto want = plain(st, s, wrap, search::identical);
        ASSERT_EQ(text(linear(st, s, wrap, key, search::identical)), text(want))
            << "stored " << text(st) << " sought " << text(s) << " wrap " << wrap;
        if (!want.empty()) {
            ASSERT_EQ(linear(st, s, wrap, key, search::identical, 1)[0], want[0]);
        }
    }
}

// A wildcard atom of the author's choosing; NaN matches nothing, -0.0 is 0.0.
TEST(FindAll, WildcardAtomAsThePlainReading)
{
    std::mt19937 rng(2);
    for (int trial = 0; trial < 60000; trial++) {
        // No wildcard one time in four, otherwise any member pick can give, NaN and the zeros
        // included.
        t_atom w = rng() % 4 == 0 ? lw::anothing() : pick(rng, true);
        auto match = [w](const t_atom& t, const t_atom& st) {
            if (w.a_type != A_NOTHING && t.a_type == w.a_type && same_value(t, w))
                return true;
            return st.a_type == t.a_type && same_value(t, st);
        };
        // A member equal to the wildcard is Any; NaN is None. A NaN wildcard equals nothing, so
        // NaN is never Any, while a 0.0 wildcard also makes a -0.0 member Any.
        auto role = [w](const t_atom& t) {
            if (w.a_type != A_NOTHING && t.a_type == w.a_type && same_value(t, w))
                return search::Role::Any;
            return isnan_atom(t) ? search::Role::None : search::Role::Key;
        };
        auto eq = [](const t_atom& t, const t_atom& st) { return st.a_type == t.a_type && same_value(t, st); };
        Atoms st = stored_list(rng, true), s = sought(rng, true, (long)st.size());
        // One time in thirty the sought list is redrawn as if the stored list held 200 members, so
        // it can be up to 202 long.
        if (rng() % 30 == 0) { // many runs between wildcards
            w = lw::asym(gensym("a"));
            s = sought(rng, true, 200);
        }
        bool wrap = rng() % 2;
        ASSERT_EQ(text(linear(st, s, wrap, role, eq)), text(plain(st, s, wrap, match)))
            << "stored " << text(st) << " sought " << text(s) << " wrap " << wrap << " wildcard " << text(Atoms{w});
    }
}

// Symbols in the sought list match anything (the stored list without symbols:
// qfindseq reads such a list the plain way); the first position only.
TEST(FindAll, SymbolWildcardsFirstPositionAsThePlainReading)
{
    std::mt19937 rng(3);
    // The stored lists here have no symbols, so only a symbol in the sought list takes the first
    // branch; in role it is the Any that stands for it.
    auto match = [](const t_atom& t, const t_atom& s) {
        if (t.a_type == A_SYM || s.a_type == A_SYM)
            return true;
        return t.a_type == s.a_type && same_value(t, s);
    };
    auto role = [](const t_atom& t) {
        if (t.a_type == A_SYM)
            return search::Role::Any;
        return isnan_atom(t) ? search::Role::None : search::Role::Key;
    };
    auto eq = [](const t_atom& t, const t_atom& s) { return t.a_type == s.a_type && same_value(t, s); };
    for (int trial = 0; trial < 60000; trial++) {
        Atoms st = stored_list(rng, false), s = sought(rng, true, (long)st.size());
        bool wrap = rng() % 2;
        auto want = plain(st, s, wrap, match);
        // find_all is stopped after one position, so only the plain reading's first position is
        // kept.
        if (want.size() > 1)
            want.resize(1);
        ASSERT_EQ(text(linear(st, s, wrap, role, eq, 1)), text(want))
            << "stored " << text(st) << " sought " << text(s) << " wrap " << wrap;
    }
}

// --- the three objects through the host ---------------------------------------

std::string g_out;

// The outlet handler: each message appends a line of outlet, selector and type:word per argument
// to g_out, the same form as line builds.
void record(t_object*, long outlet, t_symbol* sel, long argc, const t_atom* argv)
{
    g_out += std::to_string(outlet) + " " + sel->s_name;
    for (long i = 0; i < argc; i++)
        g_out += " " + std::to_string(argv[i].a_type) + ":" + std::to_string(argv[i].a_w.w_long);
    g_out += "\n";
}

std::string line(long outlet, const char* sel, const Atoms& args)
{
    std::string s = std::to_string(outlet) + " " + sel;
    for (const t_atom& a : args)
        s += " " + std::to_string(a.a_type) + ":" + std::to_string(a.a_w.w_long);
    return s + "\n";
}

Atoms positions(const std::vector<long>& v)
{
    Atoms a;
    for (long p : v)
        a.push_back(lw::along(p));
    return a;
}

// A single int or float goes as an int or float message, so the objects' number handlers are
// exercised; anything else, the empty list included, goes as a list.
void send_list(t_object* x, long inlet, Atoms a)
{
    if (a.size() == 1 && a[0].a_type == A_LONG)
        lw_send(x, inlet, gensym("int"), 1, a.data());
    else if (a.size() == 1 && a[0].a_type == A_FLOAT)
        lw_send(x, inlet, gensym("float"), 1, a.data());
    else
        lw_send(x, inlet, gensym("list"), (long)a.size(), a.data());
}

// Stored lists and probes with ints and floats (a list that starts with a
// symbol would be a message); a probe is a value, a list or a message.
struct Probe {
    Atoms list;          // the members searched, the selector first for a message
    t_symbol* sel = nullptr;
};

// A probe whose first member is a symbol becomes a message with that symbol as selector; its atom
// stays first in list, where the plain model reads it as member 0.
Probe random_probe(std::mt19937& rng, long c)
{
    Probe p;
    p.list = sought(rng, true, c);
    if (!p.list.empty() && p.list[0].a_type == A_SYM) {
        p.sel = atom_getsym(&p.list[0]);
        p.list[0] = lw::asym(p.sel);
    }
    return p;
}

// A message probe sends its selector with the members after it as arguments.
void send_probe(t_object* x, Probe p)
{
    if (p.sel)
        lw_send(x, 0, p.sel, (long)p.list.size() - 1, p.list.data() + 1);
    else
        send_list(x, 0, p.list);
}

// A stored list with no symbols and at least one member: a single 0 when the drawn list is empty.
Atoms numbers(std::mt19937& rng)
{
    Atoms st = stored_list(rng, false);
    if (st.empty())
        st.push_back(lw::along(0));
    return st;
}

// Wrap is toggled one trial in ten. The expected output is the positions at outlet 1, one int or a
// list and nothing when none is found, and then 1 or 0 at outlet 0.
TEST(Qseek, PositionsAsTheRules)
{
    t_object* x = testbox::make("qseek", {}, record);
    ASSERT_NE(x, nullptr);
    std::mt19937 rng(4);
    bool wrap = false;
    for (int trial = 0; trial < 20000; trial++) {
        if (rng() % 10 == 0) {
            wrap = !wrap;
            lw_send(x, 0, gensym(wrap ? "wrapon" : "wrapoff"), 0, nullptr);
        }
        Atoms st = numbers(rng);
        send_list(x, 1, st);
        Probe p = random_probe(rng, (long)st.size());
        if (p.list.empty())
            continue;
        g_out.clear();
        send_probe(x, p);
        auto found = plain(st, p.list, wrap && p.list.size() > 0, search::identical);
        std::string want;
        if (found.size() == 1)
            want += line(1, "int", positions(found));
        else if (found.size() > 1)
            want += line(1, "list", positions(found));
        want += line(0, "int", {lw::along(found.empty() ? 0 : 1)});
        ASSERT_EQ(g_out, want) << "stored " << text(st) << " probe " << text(p.list) << " wrap " << wrap;
    }
    lw_box_free(x);
}

TEST(Qlocate, PositionsAsTheRules)
{
    t_object* x = testbox::make("qlocate", {}, record);
    ASSERT_NE(x, nullptr);
    std::mt19937 rng(5);
    bool wrap = true;
    // No wildcard at first; a new one is sent one trial in ten, as the message "wildcard" with no
    // argument when it is none.
    t_atom w = lw::anothing();
    for (int trial = 0; trial < 20000; trial++) {
        if (rng() % 10 == 0) {
            wrap = !wrap;
            lw_send(x, 0, gensym(wrap ? "wrapon" : "wrapoff"), 0, nullptr);
        }
        if (rng() % 10 == 0) {
            w = rng() % 3 == 0 ? lw::anothing() : pick(rng, true);
            lw_send(x, 0, gensym("wildcard"), w.a_type == A_NOTHING ? 0 : 1, &w);
        }
        Atoms st = numbers(rng);
        send_list(x, 1, st);
        Probe p = random_probe(rng, (long)st.size());
        if (p.list.empty())
            continue;
        // Made again each trial, capturing the wildcard currently set, so the model follows every
        // change sent to the box.
        auto match = [w](const t_atom& t, const t_atom& s) {
            if (w.a_type != A_NOTHING && t.a_type == w.a_type && same_value(t, w))
                return true;
            return s.a_type == t.a_type && same_value(t, s);
        };
        g_out.clear();
        send_probe(x, p);
        auto found = plain(st, p.list, wrap && p.list.size() > 1, match);
        std::string want;
        // All matching positions go out outlet 0 as a list; with none, the probe comes back
        // unchanged at outlet 1, as its own message or as the list.
        if (!found.empty())
            want = line(0, "list", positions(found));
        else if (p.sel)
            want = line(1, p.sel->s_name, Atoms(p.list.begin() + 1, p.list.end()));
        else
            want = line(1, "list", p.list);
        ASSERT_EQ(g_out, want) << "stored " << text(st) << " probe " << text(p.list) << " wrap " << wrap;
    }
    lw_box_free(x);
}

TEST(Qfindseq, FirstPositionAsTheRules)
{
    t_object* x = testbox::make("qfindseq", {}, record);
    ASSERT_NE(x, nullptr);
    std::mt19937 rng(6);
    bool wrap = true;
    auto loose = [](const t_atom& t, const t_atom& s) {
        if (t.a_type == A_SYM || s.a_type == A_SYM)
            return true;
        return t.a_type == s.a_type && same_value(t, s);
    };
    auto strict = [](const t_atom& t, const t_atom& s) { return t.a_type == s.a_type && same_value(t, s); };
    for (int trial = 0; trial < 20000; trial++) {
        if (rng() % 10 == 0) {
            wrap = !wrap;
            lw_send(x, 0, gensym(wrap ? "wrapon" : "wrapoff"), 0, nullptr);
        }
        // now and then a stored list with symbols, read the plain way
        Atoms st = rng() % 5 ? numbers(rng) : random_list(rng, 1 + (long)(rng() % 12), true);
        // A stored list that starts with a symbol can only be sent as a message, its selector
        // first.
        if (st[0].a_type == A_SYM)
            lw_send(x, 1, atom_getsym(&st[0]), (long)st.size() - 1, st.data() + 1);
        else
            send_list(x, 1, st);
        Probe p = random_probe(rng, (long)st.size());
        if (p.list.empty())
            continue;
        g_out.clear();
        send_probe(x, p);
        bool single = p.list.size() == 1;
        // A one-member probe is matched strictly by type and value without wrap; a longer probe
        // lets a symbol on either side match anything and follows the wrap setting.
        auto found = single ? plain(st, p.list, false, strict) : plain(st, p.list, wrap, loose);
        std::string want;
        // Only the first position goes out, as an int at outlet 0. Otherwise a one-member message
        // probe returns as its selector alone, and every other probe as a list of all its members,
        // the selector atom included.
        if (!found.empty())
            want = line(0, "int", {lw::along(found[0])});
        else if (p.sel && single)
            want = line(1, p.sel->s_name, {});
        else
            want = line(1, "list", p.list);
        ASSERT_EQ(g_out, want) << "stored " << text(st) << " probe " << text(p.list) << " wrap " << wrap;
    }
    lw_box_free(x);
}

} // namespace
