// A list read where it stands: plain atoms, or a message taken as its
// selector followed by its arguments, without copying it first.
#pragma once

#include "lw.h"

namespace readlist {

struct Source {
    const t_atom* head; // the selector's atom, or null for a plain list
    const t_atom* argv;
    long argc;

    const t_atom& operator[](int64_t i) const { return head ? (i == 0 ? *head : argv[i - 1]) : argv[i]; }
    // Its members that fit into `room` atoms.
    t_atom_long fit(t_atom_long room) const { return lw::fit(argc + (head ? 1 : 0), room); }
};

} // namespace readlist
