// The hexadecimal symbol readers of the frame.
#include "hexsym.h"

#include <gtest/gtest.h>

TEST(HexSym, Digits)
{
    EXPECT_EQ(lw::hex_digit('0'), 0);
    EXPECT_EQ(lw::hex_digit('9'), 9);
    EXPECT_EQ(lw::hex_digit('A'), 10);
    EXPECT_EQ(lw::hex_digit('f'), 15);
    // hex_digit answers -1 for any character outside 0-9, A-F and a-f, while hex_digit_or_zero
    // maps such characters to 0.
    EXPECT_EQ(lw::hex_digit('g'), -1);
    EXPECT_EQ(lw::hex_digit('h'), -1);
    EXPECT_EQ(lw::hex_digit_or_zero('G'), 0);
    EXPECT_EQ(lw::hex_digit_or_zero('c'), 12);
}

TEST(HexSym, Literals)
{
    // Starting at -7 shows that even the bare "h" literal overwrites the result, with 0.
    t_atom_long v = -7;
    EXPECT_TRUE(lw::hex_literal("1Fh", &v));
    EXPECT_EQ(v, 31);
    EXPECT_TRUE(lw::hex_literal("ffH", &v));
    EXPECT_EQ(v, 255);
    EXPECT_TRUE(lw::hex_literal("100h", &v));
    EXPECT_EQ(v, 256);
    EXPECT_TRUE(lw::hex_literal("h", &v));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(lw::hex_literal("7fffffffh", &v));
    EXPECT_EQ(v, INT32_MAX);
    EXPECT_TRUE(lw::hex_literal("FFFFFFFFh", &v));
    // The result is a 32-bit t_atom_long, so FFFFFFFF wraps to -1.
    EXPECT_EQ(v, -1);
    // longer than 32 bits: the low 32 bits
    EXPECT_TRUE(lw::hex_literal("123456789h", &v));
    EXPECT_EQ(v, 0x23456789);
}

TEST(HexSym, NotLiterals)
{
    t_atom_long v = 42;
    EXPECT_FALSE(lw::hex_literal("", &v));
    EXPECT_FALSE(lw::hex_literal("F0", &v));
    EXPECT_FALSE(lw::hex_literal("G0h", &v));
    EXPECT_FALSE(lw::hex_literal("F0hh", &v));
    EXPECT_FALSE(lw::hex_literal("F 0h", &v));
    EXPECT_FALSE(lw::hex_literal(nullptr, &v));
    // Every refused input, null included, leaves the result untouched.
    EXPECT_EQ(v, 42);
}

TEST(HexSym, Pairs)
{
    EXPECT_EQ(lw::hex_pair("F0h"), 240);
    EXPECT_EQ(lw::hex_pair("7fh"), 127);
    EXPECT_EQ(lw::hex_pair("0A"), 10);
    EXPECT_EQ(lw::hex_pair("zz"), 0);
    // Only the first two characters count, and a non-digit reads as 0: '5' and 'h' give 5*16+0 =
    // 80, and "1234h" gives 0x12 = 18.
    EXPECT_EQ(lw::hex_pair("5h"), 80);
    EXPECT_EQ(lw::hex_pair("1234h"), 18);
}
