// A message (selector and arguments) taken as one list whose first member is
// the selector, as the objects that accept any message store and search it.
#pragma once

#include "maxapi.h"

namespace lw {

// Writes the selector, then the arguments, into at most `room` atoms of dst;
// returns how many were written (0 when room is 0).
inline t_atom_long message_copy(t_atom* dst, t_atom_long room, t_symbol* s, long argc, const t_atom* argv)
{
    if (room <= 0)
        return 0;
    atom_setsym(&dst[0], s);
    t_atom_long k = argc < room - 1 ? (t_atom_long)argc : room - 1;
    for (t_atom_long i = 0; i < k; i++)
        dst[1 + i] = argv[i];
    return 1 + k;
}

} // namespace lw
