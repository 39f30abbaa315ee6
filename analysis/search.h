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

} // namespace search
