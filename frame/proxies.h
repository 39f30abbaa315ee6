// Objects with more than one extra inlet keep their proxies in an array.
#pragma once

#include "maxapi.h"

namespace lw {

// Proxies for inlets 1..count, created rightmost first as the host expects;
// slots[k] is the proxy of inlet k + 1. All share one inlet-number cell.
void proxies_new(void* x, void** slots, long count, t_atom_long* inletnum);
void proxies_free(void** slots, long count);

} // namespace lw
