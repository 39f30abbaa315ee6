// Pieces shared by the searching and comparing objects: cutting input to the
// buffers, the sub-list search with its optional wrap-around and atom
// equality.
#pragma once

#include "object.h"
#include "message.h"

#include <cmath>
#include <cstdint>

namespace search {

inline bool identical(const t_atom& a, const t_atom& b) { return atom_identical(&a, &b); }

// Same count and every member identical.
inline bool same_list(const lw::Buffer& b, t_atom_long n, const t_atom* argv)
{
    if (b.count != n)
        return false;
    for (t_atom_long i = 0; i < n; i++)
        if (!identical(b.atoms[i], argv[i]))
            return false;
    return true;
}

// A sought list read in place: plain atoms, or a message whose selector atom
// `head` comes before its arguments.
struct Seq {
    const t_atom* argv;
    t_atom_long n; // members, the selector included
    const t_atom* head = nullptr;

    const t_atom& operator[](t_atom_long j) const { return head ? (j == 0 ? *head : argv[j - 1]) : argv[j]; }
};

// Calls found(p) for every start position p, in increasing order, at which
// match(member j, stored member p + j) holds for all members; with wrap the
// stored index runs on from the end to the start. Stops when found returns
// false. An empty sought list, or one longer than the stored list, is found
// nowhere.
template <class Match, class Found>
void search(const t_atom* stored, t_atom_long c, const Seq& s, bool wrap, Match match, Found found)
{
    t_atom_long n = s.n;
    if (n < 1 || n > c)
        return;
    t_atom_long lastp = wrap ? c - 1 : c - n;
    for (t_atom_long p = 0; p <= lastp; p++) {
        t_atom_long j = 0;
        for (; j < n; j++) {
            t_atom_long k = p + j;
            if (k >= c)
                k -= c;
            if (!match(s[j], stored[k]))
                break;
        }
        if (j == n && !found(p))
            return;
    }
}

// What a member of the sought list does in a comparison.
enum class Role {
    Key,  // matches the stored members its equality accepts
    Any,  // matches every stored member (a wildcard)
    None, // matches nothing (a NaN compared as a number)
};

// Scratch of one search, made with the object's list buffers (one slot per
// member of the sought list and per start position).
struct Work {
    t_atom* table; // border lengths of a run of the sought list
    t_atom* marks; // runs matched so far at each start position
};

// Runs of the sought list between wildcards that the counting search takes;
// more than this and the plain search is no slower.
constexpr t_atom_long kMaxRuns = 32;

// Border lengths of s[o] .. s[o + len - 1] into table[0 .. len - 1].
template <class Eq>
void borders(const Seq& s, t_atom_long o, t_atom_long len, Eq eq, t_atom* table)
{
    table[0].a_w.w_long = 0;
    t_atom_long k = 0;
    for (t_atom_long j = 1; j < len; j++) {
        const t_atom& a = s[o + j];
        while (k > 0 && !eq(a, s[o + k]))
            k = table[k - 1].a_w.w_long;
        if (eq(a, s[o + k]))
            k++;
        table[j].a_w.w_long = k;
    }
}

// Calls hit(p) for every start position p (0 .. starts - 1, increasing) at
// which the run s[o] .. s[o + len - 1] matches stored member p + o + j (taken
// modulo c) for all j; stops when hit returns false.
template <class Eq, class Hit>
bool scan_run(const t_atom* stored, t_atom_long c, const Seq& s, t_atom_long o, t_atom_long len,
              t_atom_long starts, Eq eq, const t_atom* table, Hit hit)
{
    t_atom_long k = 0;
    t_atom_long end = o + starts - 1 + len; // one past the last stored index read, before wrapping
    for (t_atom_long i = o; i < end; i++) {
        const t_atom& t = stored[i < c ? i : i - c];
        while (k > 0 && !eq(s[o + k], t))
            k = table[k - 1].a_w.w_long;
        if (eq(s[o + k], t))
            k++;
        if (k == len) {
            if (!hit(i + 1 - len - o))
                return false;
            k = table[k - 1].a_w.w_long;
        }
    }
    return true;
}

// The same positions as `search` with the match "role Any, or role Key and
// eq(member, stored member)", found in time linear in the lengths: each run
// of the sought list between wildcards is read once over the stored list by
// its borders (the prefix function), and a start position counts when every
// run matched there. eq must be an equivalence among the Key members, and a
// stored member equal to one of two equal Key members must equal the other.
// Sought lists with more than kMaxRuns runs are read the plain way.
template <class RoleOf, class Eq, class Found>
void find_all(const t_atom* stored, t_atom_long c, const Seq& s, bool wrap, RoleOf role, Eq eq, Work w,
              Found found)
{
    t_atom_long n = s.n;
    if (n < 1 || n > c)
        return;
    t_atom_long starts = wrap ? c : c - n + 1;
    t_atom_long runs = 0;
    bool anyseen = true;
    for (t_atom_long j = 0; j < n; j++) {
        Role r = role(s[j]);
        if (r == Role::None)
            return;
        if (r == Role::Key && anyseen)
            runs++;
        anyseen = r == Role::Any;
    }
    if (runs == 0) { // wildcards only
        for (t_atom_long p = 0; p < starts; p++)
            if (!found(p))
                return;
        return;
    }
    if (runs > kMaxRuns) {
        search(stored, c, s, wrap,
               [&](const t_atom& a, const t_atom& b) {
                   Role r = role(a);
                   return r == Role::Any || (r == Role::Key && eq(a, b));
               },
               found);
        return;
    }
    t_atom* marks = w.marks;
    if (runs > 1)
        for (t_atom_long p = 0; p < starts; p++)
            marks[p].a_w.w_long = 0;
    t_atom_long done = 0;
    for (t_atom_long o = 0; o < n;) {
        if (role(s[o]) != Role::Key) {
            o++;
            continue;
        }
        t_atom_long len = 1;
        while (o + len < n && role(s[o + len]) == Role::Key)
            len++;
        borders(s, o, len, eq, w.table);
        bool last = done + 1 == runs;
        t_atom_long before = done;
        bool go = scan_run(stored, c, s, o, len, starts, eq, w.table, [&](t_atom_long p) {
            if (last)
                return before == 0 || marks[p].a_w.w_long == before ? found(p) : true;
            if (marks[p].a_w.w_long == before)
                marks[p].a_w.w_long = before + 1;
            return true;
        });
        if (!go)
            return;
        done++;
        o += len;
    }
}

} // namespace search
