// Small pieces shared by the list-building objects.
#pragma once

#include "lw.h"

namespace listshape {

using lw::fit;

inline void zero(t_atom* a, t_atom_long from, t_atom_long to)
{
    for (t_atom_long i = from; i < to; i++)
        atom_setlong(&a[i], 0);
}

} // namespace listshape
