// Passing a message on exactly as it came, by its kind.
#pragma once

#include "object.h"

namespace route {

inline void pass_int(void* o, t_atom_long n) { outlet_int(o, n); }
inline void pass_float(void* o, double f) { outlet_float(o, f); }
inline void pass_list(void* o, long argc, t_atom* argv) { outlet_list(o, nullptr, argc, argv); }
inline void pass_anything(void* o, t_symbol* s, long argc, t_atom* argv) { outlet_anything(o, s, argc, argv); }

// Int arguments as the creation arguments give them: the count held to
// 1 .. most, the selection as it is.
inline t_atom_long count_arg(const lw::Args& a, t_atom_long dflt, t_atom_long most)
{
    t_atom_long n = a.argc > 0 ? atom_getlong(&a.argv[0]) : dflt;
    return n < 1 ? 1 : n > most ? most : n;
}
inline t_atom_long selection_arg(const lw::Args& a) { return a.argc > 1 ? atom_getlong(&a.argv[1]) : 0; }

} // namespace route
