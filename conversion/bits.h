// Pieces shared by the bit objects: masks by bit position and the assistance
// texts that name a position.
#pragma once

#include "object.h"

#include <cstdint>
#include <cstdio>

namespace bits {

// 2 to the power of the position as a 32-bit integer: 31 and above all give
// the sign bit, a negative position gives 0.
inline uint32_t mask(t_atom_long position)
{
    if (position < 0)
        return 0;
    return position >= 31 ? 0x80000000u : 1u << position;
}

inline bool test(t_atom_long v, uint32_t m) { return ((uint32_t)v & m) != 0; }

// "PREFIX" followed by the number, written into the host's text buffer.
inline void assist_number(char* s, const char* prefix, long n, bool pad_one_digit = false)
{
    std::snprintf(s, 64, pad_one_digit && n >= 0 && n <= 9 ? "%s%ld " : "%s%ld", prefix, n);
}

} // namespace bits
