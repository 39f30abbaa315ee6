/*
 * Reads hexadecimal digits, h-suffixed hex literals and two-character byte pairs into numbers.
 * hex_literal and hex_loose both leave the last character unread by the digit loop and treat it as
 * the suffix.
 */
#include "hexsym.h"

#include <cstdint>

namespace lw {

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

int hex_digit_or_zero(char c)
{
    int d = hex_digit(c);
    return d < 0 ? 0 : d;
}

bool hex_literal(const char* s, t_atom_long* value)
{
    if (!s || !*s)
        return false;
    uint32_t v = 0; // unsigned, so that long literals wrap instead of overflowing
    const char* p = s;
    // The loop stops one short of the end, so "1FH" reads '1' then 'F' (v = 1, then 31), and 'H'
    // is left for the suffix check; "h" alone skips the loop and gives 0.
    for (; p[1]; p++) {
        int d = hex_digit(*p);
        if (d < 0)
            return false;
        v = v * 16u + (uint32_t)d;
    }
    if (*p != 'h' && *p != 'H')
        return false;
    *value = (t_atom_long)v;
    return true;
}

t_atom_long hex_loose(const char* s)
{
    uint32_t v = 0;
    if (!s || !*s)
        return 0;
    // A one-character string never enters the loop and gives 0.
    for (const char* p = s; p[1]; p++)
        v = v * 16u + (uint32_t)hex_digit_or_zero(*p);
    return (t_atom_long)v;
}

// "F0" gives 16 * 15 + 0 = 240.
t_atom_long hex_pair(const char* s) { return 16 * hex_digit_or_zero(s[0]) + hex_digit_or_zero(s[1]); }

} // namespace lw
