// The expression evaluator: values and types of results, refusals, the types
// written for the positional variables, division by zero and allocation.
#include "lwhost.h"
#include "maxapi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Filled by record with every post-kind text the host sends while an Expr test runs. SetUp empties
// it, so a test can check that a run of evaluations posted nothing or exactly one line.
std::vector<std::string> g_posts;

// Installed as the host text handler by the fixture. Only LW_POST events are kept, so text of any
// other kind never counts toward the post checks below.
void record(lw_event kind, const char* text)
{
    if (kind == LW_POST)
        g_posts.emplace_back(text);
}

// Reads message text the way a box does: whole numbers are ints, numbers with
// '.' or an exponent floats, anything else a symbol.
std::vector<t_atom> atoms(const std::string& text)
{
    std::vector<t_atom> out;
    size_t i = 0;
    // Splits on single spaces. A run of blanks is skipped one character at a time, so "1  2" gives
    // two atoms and no empty word.
    while (i < text.size()) {
        if (text[i] == ' ') {
            i++;
            continue;
        }
        size_t j = text.find(' ', i);
        if (j == std::string::npos)
            j = text.size();
        std::string w = text.substr(i, j - i);
        i = j;
        t_atom a;
        char* end = nullptr;
        // An int only when strtoll consumed the whole word, the word was not empty and the value
        // fits in 32 bits. So "2147483648" falls through to strtod and becomes a float, while
        // "-2147483648" stays an int.
        long long v = std::strtoll(w.c_str(), &end, 10);
        if (*end == 0 && end != w.c_str() && v >= INT32_MIN && v <= INT32_MAX) {
            atom_setlong(&a, (t_atom_long)v);
        } else {
            double d = std::strtod(w.c_str(), &end);
            // The first-character test keeps words that strtod would accept but a box would not
            // read as numbers, such as "inf", "nan" or "+1.5", as symbols. "+1" already became an
            // int through strtoll above.
            if (*end == 0 && end != w.c_str() && (w[0] == '-' || w[0] == '.' || (w[0] >= '0' && w[0] <= '9')))
                atom_setfloat(&a, d);
            else
                atom_setsym(&a, gensym(w.c_str()));
        }
        out.push_back(a);
    }
    return out;
}

// Nine argument atoms: the given ones, then int 0.
std::vector<t_atom> args9(std::vector<t_atom> given = {})
{
    // A vector that already holds nine or more atoms is returned as it is; nothing is cut off.
    while (given.size() < 9) {
        t_atom a;
        atom_setlong(&a, 0);
        given.push_back(a);
    }
    return given;
}

// I, F and S make single atoms for Case arguments. S interns through gensym, so equal texts give
// the same symbol pointer, which is what atom_getsym comparisons rely on.
t_atom I(t_atom_long v)
{
    t_atom a;
    atom_setlong(&a, v);
    return a;
}

t_atom F(double v)
{
    t_atom a;
    atom_setfloat(&a, v);
    return a;
}

t_atom S(const char* s)
{
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

// The text is copied into a local vector whose data goes to expr_new, so the caller's atoms stay
// as they were. With no types array given, the types written by expr_new go into a local scratch
// of nine atoms that is then dropped. Returns null when the expression is refused.
void* build(const std::vector<t_atom>& text, t_atom* types = nullptr)
{
    t_atom scratch[9];
    std::vector<t_atom> copy = text;
    return expr_new((long)copy.size(), copy.data(), types ? types : scratch);
}

// Routes host text to record for each test and unhooks it afterwards, so no later test reaches a
// handler that writes into this file's vector.
class Expr : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_posts.clear();
        lw_set_text_handler(record);
    }
    void TearDown() override { lw_set_text_handler(nullptr); }

    // Builds, evaluates once and releases.
    t_atom eval(const std::string& text, std::vector<t_atom> given = {})
    {
        void* e = build(atoms(text));
        EXPECT_NE(e, nullptr) << text;
        // The result starts as the symbol "unset", so a failed build or an evaluation that never
        // writes r shows up as a type mismatch in expect_result.
        t_atom r = S("unset");
        if (!e)
            return r;
        std::vector<t_atom> a = args9(std::move(given));
        // Zero means success; ShortArgumentArraysAndBadCalls checks that bad calls return nonzero.
        EXPECT_EQ(expr_eval(e, 9, a.data(), &r), 0);
        freeobject((t_object*)e);
        return r;
    }
};

// One expected result. The value is held as a double and narrowed in expect_result to t_atom_long
// or float, depending on type. The arguments are padded to nine by eval.
struct Case {
    const char* text;
    int16_t type;
    double value;
    std::vector<t_atom> args = {};
};

void expect_result(const Case& c, const t_atom& r)
{
    // ASSERT_EQ leaves only expect_result, so a wrong type skips this case's value check while the
    // calling loop goes on to the next case.
    ASSERT_EQ(r.a_type, c.type) << c.text;
    // packed atoms: read the values out before comparing
    if (c.type == A_LONG) {
        t_atom_long v = r.a_w.w_long;
        EXPECT_EQ(v, (t_atom_long)c.value) << c.text;
    } else {
        // The expected value is rounded to float too, so both sides match at float precision. For
        // example, 4294967297.0 becomes 4294967296.0f on both sides, and pi / 2 need only agree to
        // float precision.
        float v = r.a_w.w_float;
        EXPECT_EQ(v, (float)c.value) << c.text;
    }
}

// The expected values fix the precedence levels. "1 + 2 << 1" is (1 + 2) << 1 = 6, "6 ^ 3 & 5" is
// 6 ^ (3 & 5) = 7, and "1 | 6 ^ 3" is 1 | 5 = 5. Division truncates toward zero (-7 / 2 = -3), a
// remainder takes the dividend's sign (7 % -2 = 1), and a shift count outside 0..31 gives 0.
TEST_F(Expr, IntegerArithmeticAndPrecedence)
{
    const Case cases[] = {
        {"1 + 2 * 3", A_LONG, 7},   {"( 1 + 2 ) * 3", A_LONG, 9},
        {"10 - 2 - 3", A_LONG, 5},  {"100 / 10 / 5", A_LONG, 2},
        {"2 * 3 % 4", A_LONG, 2},   {"7 / 2", A_LONG, 3},
        {"-7 / 2", A_LONG, -3},     {"- 7 % 2", A_LONG, -1},
        {"7 % -2", A_LONG, 1},      {"- 2 - - 3", A_LONG, 1},
        {"- - 4", A_LONG, 4},       {"1 + 2 << 1", A_LONG, 6},
        {"1 << 2 + 1", A_LONG, 8},  {"2 - 3 > 0", A_LONG, 0},
        {"5 > 3 > 0", A_LONG, 1},   {"1 < 2 == 1", A_LONG, 1},
        {"3 <= 3", A_LONG, 1},      {"4 >= 5", A_LONG, 0},
        {"4 != 5", A_LONG, 1},      {"6 ^ 3 & 5", A_LONG, 7},
        {"1 | 6 ^ 3", A_LONG, 5},   {"12 & 10", A_LONG, 8},
        {"1 || 1 && 0", A_LONG, 1}, {"2 && 3", A_LONG, 1},
        {"0 || 0", A_LONG, 0},      {"! 0", A_LONG, 1},
        {"! 5", A_LONG, 0},         {"~ 0", A_LONG, -1},
        {"~ 5", A_LONG, -6},        {"- 8 >> 1", A_LONG, -4},
        {"-1 >> 31", A_LONG, -1},   {"1 << 31", A_LONG, INT32_MIN},
        {"1 << 32", A_LONG, 0},     {"1 << -1", A_LONG, 0},
        {"-8 >> 32", A_LONG, 0},    {"1 >> -3", A_LONG, 0},
    };
    for (const Case& c : cases)
        expect_result(c, eval(c.text));
    // No case here divides by zero, so nothing may be posted.
    EXPECT_TRUE(g_posts.empty());
}

// Arithmetic wraps in 32-bit two's complement. 65537 * 65535 = 2^32 - 1, which reads as -1, and
// 1000000000 * 3 = 3000000000 - 2^32 = -1294967296. INT32_MIN / -1 gives INT32_MIN and % -1 gives
// 0 instead of trapping.
TEST_F(Expr, OverflowWraps)
{
    const Case cases[] = {
        {"2147483647 + 1", A_LONG, INT32_MIN},
        {"-2147483647 - 2", A_LONG, INT32_MAX},
        {"65536 * 65536", A_LONG, 0},
        {"65537 * 65535", A_LONG, -1},
        {"( -2147483647 - 1 ) / -1", A_LONG, INT32_MIN},
        {"( -2147483647 - 1 ) % -1", A_LONG, 0},
        {"- ( -2147483647 - 1 )", A_LONG, INT32_MIN},
        {"abs ( -2147483647 - 1 )", A_LONG, INT32_MIN},
        {"$i1 * 3", A_LONG, -1294967296, {I(1000000000)}},
    };
    for (const Case& c : cases)
        expect_result(c, eval(c.text, c.args));
}

// A float operand makes arithmetic float, while comparisons and logic always give an int. Bitwise
// operators, shifts, ~ and % truncate floats toward zero first: 7.9 % 3 is 7 % 3 = 1, ~ 5.7 is ~5
// = -6, and 5.5 & 3 is 5 & 3 = 1.
TEST_F(Expr, FloatsAndMixedTypes)
{
    const Case cases[] = {
        {"2.0", A_FLOAT, 2.0},    {"7.0 / 2", A_FLOAT, 3.5}, {"7 / 2.", A_FLOAT, 3.5},  {"1 + 0.5", A_FLOAT, 1.5},
        {"3 * .5", A_FLOAT, 1.5}, {"1e2 + 1", A_FLOAT, 101}, {"2.5e-1", A_FLOAT, 0.25}, {"- 1.5", A_FLOAT, -1.5},
        {"1.5 < 2", A_LONG, 1},   {"2 == 2.0", A_LONG, 1},   {"2.5 && 0.5", A_LONG, 1}, {"! 0.0", A_LONG, 1},
        {"! 0.25", A_LONG, 0},    {"~ 5.7", A_LONG, -6},     {"7.9 % 3", A_LONG, 1},    {"-7.9 % 3", A_LONG, -1},
        {"5.5 & 3", A_LONG, 1},   {"1.5 << 2", A_LONG, 4},   {"9.9 >> 1", A_LONG, 4},
    };
    for (const Case& c : cases)
        expect_result(c, eval(c.text));
}

// $iN truncates toward zero and clamps, so 1e20 reads as INT32_MAX. $fN reads an int as a float,
// and a symbol argument reads as 0. For example, $i1 / $i2 with 7.5 and 2.5 is 7 / 2 = 3, and $f1
// + $i2 with 3 and 1.9 is 3.0 + 1 = 4.
TEST_F(Expr, Variables)
{
    const Case cases[] = {
        {"$i1 + 1", A_LONG, 6, {I(5)}},
        {"$i1", A_LONG, 2, {F(2.7)}},
        {"$i1", A_LONG, -2, {F(-2.7)}},
        {"$i1", A_LONG, INT32_MAX, {F(1e20)}},
        {"$f1", A_FLOAT, 3, {I(3)}},
        {"$f1 + $i2", A_FLOAT, 4, {I(3), F(1.9)}},
        {"$i1 / $i2", A_LONG, 3, {F(7.5), F(2.5)}},
        {"$f1 / $f2", A_FLOAT, 3, {F(7.5), F(2.5)}},
        {"$i9 * 2", A_LONG, 42, {I(1), I(2), I(3), I(4), I(5), I(6), I(7), I(8), I(21)}},
        {"$f9 - $f8", A_FLOAT, 0.5, {I(0), I(0), I(0), I(0), I(0), I(0), I(0), F(1.5), I(2)}},
        {"$i1 + 4", A_LONG, 4, {S("foo")}},
        {"$i2 + $i2", A_LONG, 10, {I(0), I(5)}},
        {"max ( min ( $i1 , 10 ) , 0 )", A_LONG, 10, {I(15)}},
        {"max ( min ( $i1 , 10 ) , 0 )", A_LONG, 0, {I(-15)}},
    };
    for (const Case& c : cases)
        expect_result(c, eval(c.text, c.args));
}

// abs, min and max keep an int result only when every argument is an int. int() truncates and
// clamps, and round() goes half away from zero and returns an int. floor, ceil and the other math
// functions return a float even for int input.
TEST_F(Expr, Functions)
{
    const double pi = 3.14159265358979323846;
    const Case cases[] = {
        {"abs ( -3 )", A_LONG, 3},
        {"abs ( -2.5 )", A_FLOAT, 2.5},
        {"min ( 3 , 2 )", A_LONG, 2},
        {"min ( 3 , 2.5 )", A_FLOAT, 2.5},
        {"max ( 1 , 4 )", A_LONG, 4},
        {"max ( 1.0 , 4 )", A_FLOAT, 4},
        {"int ( 2.9 )", A_LONG, 2},
        {"int ( -2.9 )", A_LONG, -2},
        {"int ( 1e10 )", A_LONG, INT32_MAX},
        {"int ( 7 )", A_LONG, 7},
        {"float ( 3 )", A_FLOAT, 3},
        {"float ( 3 ) / 2", A_FLOAT, 1.5},
        {"round ( 2.5 )", A_LONG, 3},
        {"round ( -2.5 )", A_LONG, -3},
        {"round ( 2.49 )", A_LONG, 2},
        {"round ( 7 )", A_LONG, 7},
        {"floor ( 2.5 )", A_FLOAT, 2},
        {"floor ( -2.5 )", A_FLOAT, -3},
        {"floor ( 3 )", A_FLOAT, 3},
        {"ceil ( 2.1 )", A_FLOAT, 3},
        {"pow ( 2 , 10 )", A_FLOAT, 1024},
        {"sqrt ( 16 )", A_FLOAT, 4},
        {"exp ( 0 )", A_FLOAT, 1},
        {"log ( 1 )", A_FLOAT, 0},
        {"log10 ( 1000 )", A_FLOAT, 3},
        {"fmod ( 7.5 , 2 )", A_FLOAT, 1.5},
        {"fmod ( -7.5 , 2 )", A_FLOAT, -1.5},
        {"sin ( 0 )", A_FLOAT, 0},
        {"cos ( 0 )", A_FLOAT, 1},
        {"tan ( 0 )", A_FLOAT, 0},
        {"asin ( 1 )", A_FLOAT, pi / 2},
        {"acos ( -1 )", A_FLOAT, pi},
        {"atan ( 1 )", A_FLOAT, pi / 4},
        {"atan2 ( 1 , -1 )", A_FLOAT, 3 * pi / 4},
        {"sinh ( 0 )", A_FLOAT, 0},
        {"cosh ( 0 )", A_FLOAT, 1},
        {"tanh ( 0 )", A_FLOAT, 0},
        {"hypot ( 3 , 4 )", A_FLOAT, 5},
        {"abs ( min ( -3 , -4 ) ) + 1", A_LONG, 5},
    };
    for (const Case& c : cases)
        expect_result(c, eval(c.text));
}

TEST_F(Expr, AtomsReadAsJoinedText)
{
    // one symbol or three atoms
    expect_result({"$i1+1", A_LONG, 6}, eval("$i1+1", {I(5)}));
    expect_result({"1+2*3", A_LONG, 7}, eval("1+2*3"));
    // One symbol with no blanks. The "-" after "*" is read as a sign, so the result is 3 * -3.
    expect_result({"(1+2)*-3", A_LONG, -9}, eval("(1+2)*-3"));
    expect_result({"max(1,2.5)", A_FLOAT, 2.5}, eval("max(1,2.5)"));
    expect_result({"$f1<<$i2", A_LONG, 12}, eval("$f1<<$i2", {F(3.5), I(2)}));
    // a whole number beyond 32 bits is a float constant, not a wrapped int
    expect_result({"4294967296+1", A_FLOAT, 4294967297.0}, eval("4294967296+1"));
    // a whole float atom stays a float constant
    std::vector<t_atom> text = {F(2.0), S("*"), I(3)};
    void* e = build(text);
    ASSERT_NE(e, nullptr);
    std::vector<t_atom> a = args9();
    t_atom r;
    expr_eval(e, 9, a.data(), &r);
    expect_result({"2.0 * 3", A_FLOAT, 6}, r);
    freeobject((t_object*)e);
    // separate atoms never fuse into one token: "<" "<" is two comparisons
    EXPECT_EQ(build(atoms("1 < < 2")), nullptr);
}

// After an operand, an int atom such as -1 acts as a subtraction, exactly as in the joined text.
// "7 -7 / 2" is 7 - 7 / 2 = 4, and "1 -2 << 1" is (1 - 2) << 1 = -2. "0 -2147483648" is 0 -
// INT32_MIN, which wraps to INT32_MIN, and "1 -2147483648" wraps to INT32_MIN + 1.
TEST_F(Expr, SignedNumberAtomsReadAsInTheJoinedText)
{
    // a box reads "-1" and "+2" as numbers; the joined text "$i1 -1" is a
    // subtraction, and "+" in front of an operand leaves it as it is
    const Case cases[] = {
        {"$i1 -1", A_LONG, 4, {I(5)}},
        {"$i1-1", A_LONG, 4, {I(5)}},
        {"10 -2 -3", A_LONG, 5},
        {"2 -3 * 4", A_LONG, -10},
        {"7 -7 / 2", A_LONG, 4},
        {"7 -7 % 4", A_LONG, 4},
        {"1 -2 << 1", A_LONG, -2},
        {"( 4 ) -1.5", A_FLOAT, 2.5},
        {"$f1 -0.5", A_FLOAT, 1.75, {F(2.25)}},
        {"3 * -2", A_LONG, -6},
        {"( -2 )", A_LONG, -2},
        {"min ( 1 , -2 )", A_LONG, -2},
        {"$i1 > -1", A_LONG, 1, {I(0)}},
        {"-5 -1", A_LONG, -6},
        {"0 -2147483648", A_LONG, INT32_MIN},
        {"1 -2147483648", A_LONG, INT32_MIN + 1},
        {"+ 1", A_LONG, 1},
        {"+1.5", A_FLOAT, 1.5},
        {"$i1*+2", A_LONG, 14, {I(7)}},
        {"- + - 3", A_LONG, 3},
        {"+ ( 1 + 2 ) * + 2", A_LONG, 6},
        {"~ + 0", A_LONG, -1},
    };
    for (const Case& c : cases)
        expect_result(c, eval(c.text, c.args));
    // the same text as one symbol reads the same
    expect_result({"$i1 -1 (one symbol)", A_LONG, 4}, eval("$i1-1", {I(5)}));
    expect_result({"$i1*+2 as atoms", A_LONG, 14}, eval("$i1 * +2", {I(7)}));
    // a float -0.0 after an operand subtracts zero, it is no second operand
    std::vector<t_atom> text = {S("$f1"), F(-0.0)};
    void* e = build(text);
    ASSERT_NE(e, nullptr);
    std::vector<t_atom> a = args9({F(-0.0)});
    t_atom r;
    expr_eval(e, 9, a.data(), &r);
    ASSERT_EQ(r.a_type, A_FLOAT);
    float v = r.a_w.w_float;
    // -0.0 - 0.0 is -0.0, while -0.0 - (-0.0) would be +0.0. The set sign bit therefore shows that
    // the atom was read as a minus followed by 0.0.
    EXPECT_TRUE(v == 0.0f && std::signbit(v));
    freeobject((t_object*)e);
    // a plus with no operand after it is refused
    EXPECT_EQ(build(atoms("1 * +")), nullptr);
    EXPECT_EQ(build(atoms("( + )")), nullptr);
}

TEST_F(Expr, Refusals)
{
    const char* bad[] = {
        "1 +",       "( 1",       "1 )",         "( )",       "foo", "foo ( 1 )", "sin",    "sin 1", "sin ( 1 , 2 )",
        "pow ( 2 )", "min ( 1 )", "max ( , 1 )", "sin ( )",   "$i0", "$i10",      "$f0",    "$x1",   "$i",
        "$",         "$1",        "1 = 2",       "1 ? 2 : 3", "2 3", ", 1",       "1 +* 2", "+",     "1 2 +",
        "in - in-1", "pi",        "SIN ( 1 )",   "1 === 1",   "#",   "1 ; 2",     "$i1a",
    };
    t_atom types[9];
    for (t_atom& t : types)
        atom_setsym(&t, gensym("untouched"));
    // Each bad text is tried both split into atoms and as a single symbol atom. Either way it must
    // be refused.
    for (const char* text : bad) {
        EXPECT_EQ(build(atoms(text), types), nullptr) << text;
        std::vector<t_atom> one = {S(text)};
        EXPECT_EQ(build(one, types), nullptr) << text << " (one symbol)";
    }
    // The types array was filled with "untouched" beforehand, so a refusal must write no type at
    // all, not even partway through reading.
    for (const t_atom& t : types)
        EXPECT_EQ(atom_getsym(&t), gensym("untouched"));
    // empty text: no atoms, or only blanks
    t_atom dummy[9];
    EXPECT_EQ(expr_new(0, nullptr, dummy), nullptr);
    std::vector<t_atom> blank = {S("  ")};
    EXPECT_EQ(build(blank), nullptr);
    // an atom that is no number or symbol
    t_atom odd[1];
    // An A_OBJ atom with a zero payload; its type alone must cause the refusal.
    odd[0].a_type = A_OBJ;
    odd[0].a_w.w_long = 0;
    EXPECT_EQ(expr_new(1, odd, dummy), nullptr);
    // nesting is bounded, but ordinary depths are fine
    std::string deep(100, '(');
    deep += "1";
    deep += std::string(100, ')');
    std::vector<t_atom> ok = {S(deep.c_str())};
    void* e = build(ok);
    EXPECT_NE(e, nullptr);
    freeobject((t_object*)e);
    // A hundred levels of parentheses are accepted, five thousand are refused, and so is a chain
    // of 5001 operands. Depth and length are both bounded.
    std::string deeper(5000, '(');
    deeper += "1";
    deeper += std::string(5000, ')');
    std::vector<t_atom> no = {S(deeper.c_str())};
    EXPECT_EQ(build(no), nullptr);
    std::string chain = "1";
    for (int k = 0; k < 5000; k++)
        chain += "+1";
    std::vector<t_atom> longchain = {S(chain.c_str())};
    EXPECT_EQ(build(longchain), nullptr);
    // Every refusal above is silent: nothing reaches the post handler.
    EXPECT_TRUE(g_posts.empty());
}

TEST_F(Expr, TypesOfPositionalVariables)
{
    t_atom types[9];
    for (t_atom& t : types)
        atom_setsym(&t, gensym("untouched"));
    // The first occurrence of each position decides its type. $i1 comes first, $f2 comes before
    // $i2, $f3 before $i3, and then $i9. Indices 3 to 7 are never mentioned.
    void* e = build(atoms("$i1 + $f2 * $i9 - $f3 + $i3 + $i2"), types);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(types[0].a_type, A_LONG);
    EXPECT_EQ(types[1].a_type, A_FLOAT); // $f2 came first
    EXPECT_EQ(types[2].a_type, A_FLOAT); // $f3 came first
    EXPECT_EQ(types[8].a_type, A_LONG);
    for (int k = 3; k < 8; k++)
        EXPECT_EQ(atom_getsym(&types[k]), gensym("untouched")) << k;
    freeobject((t_object*)e);

    // the form in the text decides how a position is read, not the atom's type
    e = build(atoms("$i1 + $f1"), types);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(types[0].a_type, A_LONG);
    std::vector<t_atom> a = args9({F(2.5)});
    t_atom r;
    expr_eval(e, 9, a.data(), &r);
    // With 2.5 at position one, $i1 reads 2 and $f1 reads 2.5, giving the float 4.5. The type
    // written for position one is still long, from its first occurrence.
    expect_result({"$i1 + $f1", A_FLOAT, 4.5}, r);
    freeobject((t_object*)e);
}

TEST_F(Expr, DivideByZero)
{
    // Int or float, division or %, the result is 0 of the type the operation would give, with one
    // post per evaluation. $i2 reads 0.5 as 0, % truncates 0.5 to 0, and the multiplication by 0
    // still evaluates the division, so it still posts.
    const Case cases[] = {
        {"5 / 0", A_LONG, 0},
        {"5 % 0", A_LONG, 0},
        {"5.0 / 0", A_FLOAT, 0},
        {"5 / 0.0", A_FLOAT, 0},
        {"5 / -0.0", A_FLOAT, 0},
        {"5 % 0.5", A_LONG, 0},
        {"7.5 % 0", A_LONG, 0},
        {"$i1 / $i2", A_LONG, 0, {I(9), F(0.5)}},
        {"0 * ( 1 / 0 ) + 3", A_LONG, 3},
    };
    for (const Case& c : cases) {
        // Cleared per case, so the size check counts only this case's posts.
        g_posts.clear();
        expect_result(c, eval(c.text, c.args));
        ASSERT_EQ(g_posts.size(), 1u) << c.text;
        EXPECT_EQ(g_posts[0], "expr: divide by zero");
    }
    // logic short-circuits, so a guarded division posts nothing
    g_posts.clear();
    expect_result({"guard", A_LONG, 0}, eval("$i1 != 0 && 10 / $i1 > 2", {I(0)}));
    expect_result({"guard", A_LONG, 1}, eval("$i1 == 0 || 10 / $i1 > 2", {I(0)}));
    EXPECT_TRUE(g_posts.empty());
    // each evaluation that divides by zero posts again
    void* e = build(atoms("$i1 / $i2"));
    ASSERT_NE(e, nullptr);
    std::vector<t_atom> a = args9({I(4), I(0)});
    t_atom r;
    expr_eval(e, 9, a.data(), &r);
    expr_eval(e, 9, a.data(), &r);
    EXPECT_EQ(g_posts.size(), 2u);
    freeobject((t_object*)e);
}

TEST_F(Expr, ShortArgumentArraysAndBadCalls)
{
    void* e = build(atoms("$i5 + $f9 + 1"));
    ASSERT_NE(e, nullptr);
    std::vector<t_atom> a = args9({I(1), I(2), I(3)});
    t_atom r;
    // positions beyond the count read as 0
    EXPECT_EQ(expr_eval(e, 3, a.data(), &r), 0);
    expect_result({"short", A_FLOAT, 1}, r);
    // A count of zero with a null array reads every position as 0. $f9 still makes the sum the
    // float 0 + 0.0 + 1 = 1.
    EXPECT_EQ(expr_eval(e, 0, nullptr, &r), 0);
    expect_result({"none", A_FLOAT, 1}, r);
    // A null result pointer, and below a null expression, both give a nonzero return. freeobject
    // is then called with null.
    EXPECT_NE(expr_eval(e, 9, a.data(), nullptr), 0);
    freeobject((t_object*)e);
    EXPECT_NE(expr_eval(nullptr, 9, a.data(), &r), 0);
    freeobject(nullptr);
}

TEST_F(Expr, ExpressionIsAHostObjectAndEvaluationDoesNotAllocate)
{
    lw_memstats before = lw_memory();
    void* e = build(atoms("sqrt ( $f1 * $f1 + $f2 * $f2 ) + $i3 % 7 + max ( $i4 , 2 )"));
    ASSERT_NE(e, nullptr);
    lw_memstats built = lw_memory();
    // Building adds exactly one live block, and freeing it at the end brings the live count back.
    EXPECT_EQ(built.live, before.live + 1);
    std::vector<t_atom> a = args9({F(3), F(4), I(15), I(-1)});
    t_atom r;
    for (int k = 0; k < 1000; k++)
        expr_eval(e, 9, a.data(), &r);
    // sqrt(9 + 16) = 5, 15 % 7 = 1 and max(-1, 2) = 2, so the total is 8. The thousand evaluations
    // before this must leave the allocation count unchanged.
    expect_result({"total", A_FLOAT, 5 + 1 + 2}, r);
    EXPECT_EQ(lw_memory().allocations, built.allocations);
    // freeobject recognises an expression and releases its block
    freeobject((t_object*)e);
    EXPECT_EQ(lw_memory().live, before.live);
}

} // namespace
