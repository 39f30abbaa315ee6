// Small pieces shared by the list-building objects.
#pragma once

#include "lw.h"

namespace ls {

// How many of n items fit into room slots.
inline t_atom_long fit(long n, t_atom_long room)
{
    if (n <= 0 || room <= 0)
        return 0;
    return n < room ? (t_atom_long)n : room;
}

inline void zero(t_atom* a, t_atom_long from, t_atom_long to)
{
    for (t_atom_long i = from; i < to; i++)
        atom_setlong(&a[i], 0);
}

} // namespace ls
