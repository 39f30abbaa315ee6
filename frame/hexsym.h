// Symbols that stand for numbers written in hexadecimal with an h suffix
// (F0h, 7fh, 1FH). Several objects read them, each in its own variant; the
// pieces they share live here.
#pragma once

#include "maxapi.h"

namespace lw {

// The value of one hexadecimal digit (0-9, A-F, a-f), or -1.
int hex_digit(char c);
// As hex_digit, but any other character counts 0.
int hex_digit_or_zero(char c);

// A hex literal: hexadecimal digits followed by a final h or H ("h" alone is
// 0). All digits are read, most significant first; a value too large for 32
// bits keeps its low 32 bits. False, and *value untouched, for anything else.
bool hex_literal(const char* s, t_atom_long* value);

// Every character but the last as one hexadecimal digit (any other character
// counting 0), most significant first; the last is taken for the suffix and
// not read, whatever it is. Wraps to 32 bits.
t_atom_long hex_loose(const char* s);

// The first two characters as the two digits of one byte, any character that
// is not a hexadecimal digit counting 0. `s` must hold at least two characters.
t_atom_long hex_pair(const char* s);

} // namespace lw
