// The script language's reading and printing of atoms.
#include "script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace lwscript;

// Each float prints as the shortest text that reads back to the same float. ".0" is added when the
// text would look like an int (2.0, 123456.0), but exponent forms stay as they are with at least
// two exponent digits (1e+05). -0.0 keeps its sign; NaN loses it.
TEST(Format, FloatsAreShortestAndNeverLookLikeInts)
{
    struct {
        float f;
        const char* text;
    } cases[] = {
        {2.0f, "2.0"},        {0.75f, "0.75"},   {-0.0f, "-0.0"},     {1e20f, "1e+20"},  {0.1f, "0.1"},
        {100000.0f, "1e+05"}, {123456.0f, "123456.0"}, {1.5e-7f, "1.5e-07"}, {3.4028235e38f, "3.4028235e+38"},
        {std::numeric_limits<float>::infinity(), "inf"}, {-std::numeric_limits<float>::infinity(), "-inf"},
        {std::nanf(""), "nan"},  {-std::nanf(""), "nan"},
    };
    for (auto& c : cases)
        EXPECT_EQ(format_float(c.f), c.text);
}

// Times, unlike floats, print with no ".0" for whole values.
TEST(Format, TimesInShortestForm)
{
    EXPECT_EQ(format_time(20), "20");
    EXPECT_EQ(format_time(12.5), "12.5");
    EXPECT_EQ(format_time(0), "0");
}

// Quoting happens for the empty text, for text that would read back as a number, and for text with
// blanks. Quotes and backslashes inside are escaped. "1a", "-", "." and "inf" read back as
// symbols, so they stay bare.
TEST(Format, SymbolsQuotedWhenTheyWouldNotReadBack)
{
    struct {
        const char* s;
        const char* text;
    } cases[] = {
        {"foo", "foo"}, {"", "\"\""}, {"5", "\"5\""}, {"-2.5e3", "\"-2.5e3\""}, {"a b", "\"a b\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""}, {"back\\slash", "\"back\\\\slash\""}, {"1a", "1a"}, {"-", "-"},
        {".", "."}, {"inf", "inf"},
    };
    for (auto& c : cases)
        EXPECT_EQ(format_symbol(c.s), c.text) << c.s;
}

TEST(Parse, TokensBecomeIntsFloatsAndSymbols)
{
    std::vector<Token> w;
    std::string err;
    // Eleven tokens. The quoted ones keep their escapes resolved inside a single token, and the
    // last two show that a leading or trailing "." is enough to make a float.
    ASSERT_TRUE(tokenize("5 5.5 -3 1e3 2147483648 -2147483648 foo \"12\" \"a \\\"b\\\\\" .5 1.", w, &err));
    ASSERT_EQ(w.size(), 11u);
    t_atom a = parse_atom(w[0]);
    EXPECT_EQ(a.a_type, A_LONG);
    EXPECT_EQ(atom_getlong(&a), 5);
    a = parse_atom(w[1]);
    EXPECT_EQ(a.a_type, A_FLOAT);
    EXPECT_EQ(atom_getfloat(&a), 5.5);
    a = parse_atom(w[2]);
    EXPECT_EQ(atom_getlong(&a), -3);
    EXPECT_EQ(parse_atom(w[3]).a_type, A_FLOAT);
    a = parse_atom(w[4]);
    EXPECT_EQ(a.a_type, A_FLOAT); // too large for 32 bits
    EXPECT_EQ(atom_getfloat(&a), 2147483648.0);
    a = parse_atom(w[5]);
    EXPECT_EQ(a.a_type, A_LONG);
    EXPECT_EQ(atom_getlong(&a), INT32_MIN);
    a = parse_atom(w[6]);
    EXPECT_EQ(a.a_type, A_SYM);
    EXPECT_EQ(atom_getsym(&a), gensym("foo"));
    a = parse_atom(w[7]);
    EXPECT_EQ(a.a_type, A_SYM); // quoted: a symbol even when it looks like a number
    EXPECT_STREQ(atom_getsym(&a)->s_name, "12");
    a = parse_atom(w[8]);
    EXPECT_STREQ(atom_getsym(&a)->s_name, "a \"b\\");
    EXPECT_EQ(parse_atom(w[9]).a_type, A_FLOAT);
    EXPECT_EQ(parse_atom(w[10]).a_type, A_FLOAT);
    // An unterminated quote makes tokenize fail.
    EXPECT_FALSE(tokenize("send a 0 \"open", w, &err));
}

TEST(Format, MessagesAsPrinted)
{
    t_atom a[3];
    atom_setlong(&a[0], 1);
    atom_setfloat(&a[1], 0.5);
    atom_setsym(&a[2], gensym("x y"));
    // The selector comes first and is followed by each atom as format_float and format_symbol
    // would print it. With no atoms, only the selector is printed.
    EXPECT_EQ(format_message(gensym("list"), 3, a), "list 1 0.5 \"x y\"");
    EXPECT_EQ(format_message(gensym("list"), 0, nullptr), "list");
    EXPECT_EQ(format_message(gensym("int"), 1, a), "int 1");
    EXPECT_EQ(format_message(gensym("bang"), 0, nullptr), "bang");
}
