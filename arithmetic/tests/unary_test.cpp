// The arithmetic objects without a stored operand list: the helpers they
// share, and what their scripts cannot show (assistance past the inlets and
// outlets a box has, floats that are not numbers or not finite).
#include "unary.h"

#include "harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Each outlet message the observer sees, as text such as "int 5" or "list 3 0 2"; send clears it
// first, so a call returns only what its own message caused.
std::vector<std::string> g_sent;

void on_outlet(t_object*, long, t_symbol* sel, long argc, const t_atom* argv)
{
    // A null selector is written as "list"; ints go through to_string, floats through to_string of
    // their float value (six decimals), anything else by its symbol name.
    std::string s = sel ? sel->s_name : "list";
    for (long i = 0; i < argc; i++) {
        s += " ";
        if (argv[i].a_type == A_LONG)
            s += std::to_string(argv[i].a_w.w_long);
        else if (argv[i].a_type == A_FLOAT)
            s += std::to_string(argv[i].a_w.w_float);
        else
            s += atom_getsym(&argv[i])->s_name;
    }
    g_sent.push_back(s);
}

// Makes the named object with its arguments for one test and frees it at scope end; if make leaves
// x null, send and assist do nothing.
struct Box {
    t_object* x = nullptr;
    Box(const char* cls, std::vector<t_atom> args = {})
    {
        // The handler ignores every text it is given, so posts from the objects print nothing
        // during the tests.
        lw_set_text_handler([](lw_event, const char*) {});
        lwtest::observe(on_outlet);
        x = lwtest::make(cls, args);
    }
    ~Box()
    {
        if (x)
            lw_box_free(x);
    }
    // What one message sends, in order.
    std::vector<std::string> send(long inlet, const char* sel, std::vector<t_atom> args = {})
    {
        g_sent.clear();
        if (x)
            lwtest::send(x, inlet, sel, args);
        return g_sent;
    }
    std::string assist(long kind, long index)
    {
        // Starting as "unset" makes a call that writes no text show up in the comparison.
        char text[512] = "unset";
        if (x)
            lw_assist(x, kind, index, text, sizeof text);
        return text;
    }
};

t_atom L(t_atom_long v) { return lw::along(v); }
t_atom F(double v) { return lw::afloat(v); }
t_atom S(const char* s) { return lw::asym(gensym(s)); }

// Packed atoms: their fields are read out by value.
long type(const t_atom& a) { return a.a_type; }
t_atom_long ival(const t_atom& a) { return a.a_w.w_long; }
float fval(const t_atom& a) { return a.a_w.w_float; }

using Sent = std::vector<std::string>;
const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

} // namespace

TEST(UnaryHelpers, IntegerEdges)
{
    // The sum is taken in uint32_t, so INT32_MAX + 1 wraps to INT32_MIN and INT32_MIN - 1 wraps
    // back to INT32_MAX.
    EXPECT_EQ(unary::wrap_add(INT32_MAX, 1), INT32_MIN);
    EXPECT_EQ(unary::wrap_add(INT32_MIN, -1), INT32_MAX);
    EXPECT_EQ(unary::wrap_add(-5, 3), -2);
    // INT32_MIN has no positive counterpart in 32 bits, so magnitude returns it as it is.
    EXPECT_EQ(unary::magnitude(INT32_MIN), INT32_MIN);
    EXPECT_EQ(unary::magnitude(-7), 7);
    EXPECT_EQ(unary::magnitude(7), 7);
}

TEST(UnaryHelpers, AdditionKeepsIntsAndMakesFloats)
{
    t_atom a = L(2);
    unary::add(a, L(3), 3.0);
    EXPECT_EQ(type(a), A_LONG);
    EXPECT_EQ(ival(a), 5);
    // A float addend turns the int total 5 into float 5.5; from then on even an int addend keeps
    // it a float, giving 6.5.
    unary::add(a, F(0.5), 0.5);
    EXPECT_EQ(type(a), A_FLOAT);
    EXPECT_EQ(fval(a), 5.5f);
    unary::add(a, L(1), 1.0);
    EXPECT_EQ(type(a), A_FLOAT);
    EXPECT_EQ(fval(a), 6.5f);
}

TEST(UnaryHelpers, BoundsRaiseThenLower)
{
    unary::Bounds b;
    b.lowint = 10;
    b.highint = 0;
    b.lowfloat = 0.5;
    b.highfloat = 2.5;
    t_atom i = L(5), f = F(3.0), g = F(0.25);
    // i is raised to 10 and then lowered to 0; f 3.0 is lowered to 2.5; g 0.25 is raised to 0.5.
    b(i);
    b(f);
    b(g);
    EXPECT_EQ(ival(i), 0); // low above high: the high bound wins
    EXPECT_EQ(fval(f), 2.5f);
    EXPECT_EQ(fval(g), 0.5f);
    t_atom_long li = 0;
    double lf = 0;
    // A float bound sets lf to -2.75 and li to its truncation, -2; the symbol that follows leaves
    // li as it was.
    unary::Bounds::set(F(-2.75), li, lf);
    EXPECT_EQ(li, -2);
    EXPECT_EQ(lf, -2.75);
    unary::Bounds::set(S("x"), li, lf);
    EXPECT_EQ(li, -2);
}

// Texts for inlets and outlets beyond those the box has.
TEST(UnaryAssist, OtherInletsAndOutlets)
{
    struct Row {
        const char* cls;
        long kind, index;
        const char* text;
    };
    const Row rows[] = {
        {"qmagnitude", ASSIST_INLET, 1, "List to store"},
        {"qmagnitude", ASSIST_INLET, 3, "List to store"},
        {"qmagnitude", ASSIST_OUTLET, 1, "default"},
        {"qquantize", ASSIST_INLET, 1, "List to Store"},
        {"qquantize", ASSIST_OUTLET, 1, "default"},
        {"qpolarity", ASSIST_INLET, 1, "1, 0, or -1 indicates sign"},
        {"qpolarity", ASSIST_OUTLET, 1, "bang when queue empty"},
        {"qpolarity", ASSIST_OUTLET, 4, "bang when queue empty"},
        {"qclip", ASSIST_INLET, 2, "Add to list"},
        {"qclip", ASSIST_OUTLET, 1, ""},
        {"qmaprange", ASSIST_INLET, 5, "Output Range High"},
        {"qmaprange", ASSIST_OUTLET, 1, "OutR"},
        {"qtotal", ASSIST_INLET, 2, "Add to stored list"},
        {"qtotal", ASSIST_OUTLET, 1, "default"},
        {"qproportion", ASSIST_OUTLET, 1, "default"},
        {"qthreshold", ASSIST_OUTLET, 1, "default"},
        {"qkeeptop", ASSIST_INLET, 2, "Number of high values to keep"},
        {"qkeeptop", ASSIST_OUTLET, 1, "default"},
    };
    // Each row makes its own box, and the streamed class, kind and index name a failing row.
    for (const Row& r : rows) {
        Box b(r.cls);
        EXPECT_EQ(b.assist(r.kind, r.index), r.text) << r.cls << " " << r.kind << " " << r.index;
    }
}

TEST(UnaryNotANumber, PolarityKeepsThePreviousResult)
{
    Box p("qpolarity");
    EXPECT_EQ(p.send(0, "float", {F(kNan)}), Sent{"int 0"});
    EXPECT_EQ(p.send(0, "float", {F(-2.5)}), Sent{"int -1"});
    // After -2.5, a NaN repeats -1 rather than going back to 0.
    EXPECT_EQ(p.send(0, "float", {F(kNan)}), Sent{"int -1"});
    EXPECT_EQ(p.send(0, "list", {L(-1), L(1)}), Sent{"list -1 1"});
    // A NaN member keeps its slot's value from the previous list: slot 0 keeps -1, and next time
    // slot 1 keeps the -1 that -inf gave.
    EXPECT_EQ(p.send(0, "list", {F(kNan), F(-kInf)}), Sent{"list -1 -1"});
    EXPECT_EQ(p.send(0, "list", {F(kInf), F(kNan)}), Sent{"list 1 -1"});
}

TEST(UnaryNotANumber, KeepCountAtLeastOne)
{
    Box k("qkeeptop", {L(2)});
    EXPECT_EQ(k.send(0, "list", {L(3), L(1), L(2)}), Sent{"list 3 0 2"});
    // A NaN count at the right makes the count 1, so the bang keeps only the 3.
    k.send(1, "float", {F(kNan)});
    EXPECT_EQ(k.send(0, "bang"), Sent{"list 3 0 0"});
    k.send(1, "float", {F(kInf)});
    EXPECT_EQ(k.send(0, "bang"), Sent{"list 1 1 1"});
    // not a number is not above 0, and not 0 either
    k.send(1, "int", {L(1)});
    EXPECT_EQ(k.send(0, "list", {F(kNan), L(2)}), Sent{"list 0 2"});
    k.send(1, "int", {L(5)});
    EXPECT_EQ(k.send(0, "list", {F(kNan), L(0)}), Sent{"list 1 0"});
}

TEST(UnaryNotANumber, RoundingAndMappingStayDefined)
{
    Box q("qquantize");
    // Without arguments the results are ints: NaN gives 0 and the infinities give the 32-bit
    // limits, in lists as with single floats.
    EXPECT_EQ(q.send(0, "float", {F(kNan)}), Sent{"int 0"});
    EXPECT_EQ(q.send(0, "float", {F(kInf)}), Sent{"int 2147483647"});
    EXPECT_EQ(q.send(0, "float", {F(-kInf)}), Sent{"int -2147483648"});
    EXPECT_EQ(q.send(0, "list", {F(-1e30), F(kNan)}), (Sent{"list -2147483648 0"}));
    Box m("qmaprange", {L(0), L(127), L(0), L(1000)});
    EXPECT_EQ(m.send(0, "float", {F(kInf)}), Sent{"int 2147483647"});
    EXPECT_EQ(m.send(0, "float", {F(kNan)}), Sent{"int 0"});
    EXPECT_EQ(m.send(0, "list", {F(-kInf), F(1e30)}), Sent{"list -2147483648 2147483647"});
    // With limit 1 the infinities are held to the output range, 0 to 1000, instead of going to the
    // 32-bit limits.
    m.send(0, "limit", {L(1)});
    EXPECT_EQ(m.send(0, "list", {F(-kInf), F(kInf)}), Sent{"list 0 1000"});
}
