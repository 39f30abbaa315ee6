/*
 * Creates an object's extra inlet proxies into an array, highest inlet number first, and frees
 * them again.
 */
#include "proxies.h"

namespace lw {

void proxies_new(void* x, void** slots, long count, t_atom_long* inletnum)
{
    for (long n = count; n >= 1; n--)
        slots[n - 1] = proxy_new(x, (t_atom_long)n, inletnum);
}

void proxies_free(void** slots, long count)
{
    for (long k = 0; k < count; k++) {
        if (slots[k])
            freeobject((t_object*)slots[k]);
        // Nulled so that a second free call on the same array skips slots already freed.
        slots[k] = nullptr;
    }
}

} // namespace lw
