// The expression evaluator behind expr_new / expr_eval: C-like arithmetic over
// nine positional variables ($i1..$i9 read as ints, $f1..$f9 as floats).
// The text is parsed once into a tree whose node types are all known at that
// point, held in one block; evaluating walks the tree and allocates nothing.
#include "expr.h"
#include "internal.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Result type of a node: TI nodes are computed by Eval::ival in 32-bit ints, TF nodes by
// Eval::fval in doubles. A parent that reads a child of the other type converts it, truncating a
// float.
enum Type : uint8_t { TI, TF };

// The lexer reuses the binary operations for its operator tokens; NEG appears only when the parser
// finds '-' where an operand is due.
enum Op : uint8_t {
    CONST,
    VAR,
    NEG,
    NOT,
    BITNOT,
    MUL,
    DIV,
    MOD,
    ADD,
    SUB,
    SHL,
    SHR,
    LT,
    LE,
    GT,
    GE,
    EQ,
    NE,
    BAND,
    BXOR,
    BOR,
    LAND,
    LOR,
    F_ABS,
    F_MIN,
    F_MAX,
    F_INT,
    F_ROUND,
    F_MATH, // a float function of the table below, its row in the node's i
};

struct Node {
    Op op;
    Type type;
    int32_t a, b; // children, -1 when absent
    int32_t i;    // int constant, variable position (0-based), or function row
    // Height of the subtree rooted here, 1 for a leaf. add() refuses a node that would be deeper
    // than kMaxDepth.
    int32_t depth;
    double f; // float constant
};

// The object expr_new returns: a host object header that lw_expr_destroy and expr_eval check,
// followed in the same allocation by the node array.
struct Expr {
    t_object ob;
    // Index of the node evaluated first. Each node is appended after its children, so every child
    // index is lower than its parent's.
    int32_t root;
    int32_t count;
    Node* nodes;
};

// Deep trees would exhaust the stack of the recursive parser and evaluator.
constexpr int kMaxNesting = 128;
// Caps tree height, not syntax nesting. A chain such as 1+1+1+... parses in a loop without
// recursion, yet each ADD sits one level above the previous one, and ival/fval recurse once per
// level.
constexpr int32_t kMaxDepth = 512;
// Number of variable positions $i1..$i9; also the size of Parser::vartype and of the types array
// that build fills.
constexpr int kPositions = 9;

// The functions a text may call. Those whose result depends on the types of
// their arguments have an operation of their own; the others compute in
// floats through `math` (a one-argument function ignores the second).
struct Fn {
    const char* name;
    Op op;
    int arity;
    double (*math)(double, double);
};

// call() looks rows up by name and stores the matching row's index in the node, so F_MATH can
// reach `math` at evaluation.
constexpr Fn kFunctions[] = {
    {"abs", F_ABS, 1, nullptr},
    {"min", F_MIN, 2, nullptr},
    {"max", F_MAX, 2, nullptr},
    {"int", F_INT, 1, nullptr},
    {"float", F_MATH, 1, [](double v, double) { return v; }},
    {"round", F_ROUND, 1, nullptr},
    {"floor", F_MATH, 1, [](double v, double) { return std::floor(v); }},
    {"ceil", F_MATH, 1, [](double v, double) { return std::ceil(v); }},
    {"pow", F_MATH, 2, [](double a, double b) { return std::pow(a, b); }},
    {"sqrt", F_MATH, 1, [](double v, double) { return std::sqrt(v); }},
    {"exp", F_MATH, 1, [](double v, double) { return std::exp(v); }},
    {"log", F_MATH, 1, [](double v, double) { return std::log(v); }},
    {"log10", F_MATH, 1, [](double v, double) { return std::log10(v); }},
    {"fmod", F_MATH, 2, [](double a, double b) { return std::fmod(a, b); }},
    {"sin", F_MATH, 1, [](double v, double) { return std::sin(v); }},
    {"cos", F_MATH, 1, [](double v, double) { return std::cos(v); }},
    {"tan", F_MATH, 1, [](double v, double) { return std::tan(v); }},
    {"asin", F_MATH, 1, [](double v, double) { return std::asin(v); }},
    {"acos", F_MATH, 1, [](double v, double) { return std::acos(v); }},
    {"atan", F_MATH, 1, [](double v, double) { return std::atan(v); }},
    {"atan2", F_MATH, 2, [](double a, double b) { return std::atan2(a, b); }},
    {"sinh", F_MATH, 1, [](double v, double) { return std::sinh(v); }},
    {"cosh", F_MATH, 1, [](double v, double) { return std::cosh(v); }},
    {"tanh", F_MATH, 1, [](double v, double) { return std::tanh(v); }},
    {"hypot", F_MATH, 2, [](double a, double b) { return std::hypot(a, b); }},
};

// --- tokens -------------------------------------------------------------------

enum Kind : uint8_t { K_INT, K_FLOAT, K_VAR, K_NAME, K_LP, K_RP, K_COMMA, K_OP };

struct Token {
    Kind kind;
    Op op;         // K_OP: the binary reading ('-' is SUB), or NOT / BITNOT
    Type vtype;    // K_VAR
    int32_t i;     // K_INT value, K_VAR position
    double f;      // K_FLOAT
    const char* s; // K_NAME
    size_t len;
};

// Why the text being read was refused; the first reason found stands.
std::string g_why;

// Returns false so lexing functions can write `return refuse(...)`. A later reason never
// overwrites an earlier one, so the message names the first problem.
bool refuse(const std::string& why)
{
    if (g_why.empty())
        g_why = why;
    return false;
}

std::string quoted(const std::string& t) { return "\"" + t + "\""; }

Token tok(Kind k)
{
    Token t{};
    t.kind = k;
    return t;
}

Token optok(Op op)
{
    Token t = tok(K_OP);
    t.op = op;
    return t;
}

bool isdigitc(char c) { return c >= '0' && c <= '9'; }
bool isnamestart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isnamechar(char c) { return isnamestart(c) || isdigitc(c); }

// A decimal constant at s: digits with an optional fraction and exponent.
// Whole numbers too large for 32 bits are read as floats.
const char* lex_number(const char* s, std::vector<Token>& out)
{
    const char* p = s;
    bool isfloat = false;
    while (isdigitc(*p))
        p++;
    // A point makes the number a float even with no digits after it, so "2." is the float 2.0.
    if (*p == '.') {
        isfloat = true;
        p++;
        while (isdigitc(*p))
            p++;
    }
    // The exponent is taken only when digits follow its optional sign. In "2e" or "2e+" the number
    // ends before the 'e', which is then lexed as a name.
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-')
            q++;
        if (isdigitc(*q)) {
            isfloat = true;
            p = q;
            while (isdigitc(*p))
                p++;
        }
    }
    size_t len = (size_t)(p - s);
    if (!isfloat) {
        int64_t v = 0;
        const char* q = s;
        // Accumulates in 64 bits and stops as soon as the value passes INT32_MAX, so it cannot
        // overflow however many digits follow. "3000000000" ends above the limit and falls through
        // to be read as the float 3e9.
        while (q < p && v <= INT32_MAX)
            v = v * 10 + (*q++ - '0');
        if (v <= INT32_MAX) {
            Token t = tok(K_INT);
            t.i = (int32_t)v;
            out.push_back(t);
            return p;
        }
    }
    // The token is copied out and terminated so strtod converts exactly the characters scanned
    // here, and nothing that follows in the symbol.
    char buf[80];
    if (len >= sizeof buf) {
        refuse("number too long: " + std::string(s, len < 20 ? len : 20) + "...");
        return nullptr;
    }
    std::memcpy(buf, s, len);
    buf[len] = 0;
    Token t = tok(K_FLOAT);
    t.f = std::strtod(buf, nullptr);
    out.push_back(t);
    return p;
}

bool lex_text(const char* s, std::vector<Token>& out)
{
    while (*s) {
        char c = *s;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            s++;
        } else if (isdigitc(c) || (c == '.' && isdigitc(s[1]))) {
            s = lex_number(s, out);
            if (!s)
                return false;
        } else if (c == '$') {
            const char* w = s + 1;
            while (isnamechar(*w))
                w++;
            std::string word(s, (size_t)(w - s));
            // Only the letter right after '$' chooses the type. The word gathered above is used
            // only for the message, e.g. "$x1".
            if (s[1] != 'i' && s[1] != 'f')
                return refuse("unknown variable " + quoted(word) + " (write $i1 to $i9 or $f1 to $f9)");
            Token t = tok(K_VAR);
            t.vtype = s[1] == 'i' ? TI : TF;
            const char* p = s + 2;
            int n = 0, digits = 0;
            // At most three digits are gathered, so n stays small. A fourth digit, like no digit,
            // refuses the variable. Leading zeros pass: "$i01" is $i1.
            while (isdigitc(*p) && digits < 3) {
                n = n * 10 + (*p++ - '0');
                digits++;
            }
            if (digits == 0 || isdigitc(*p) || n < 1 || n > kPositions)
                return refuse("unknown variable " + quoted(word) + " (write $i1 to $i9 or $f1 to $f9)");
            // Stored 0-based to match argv indices at evaluation.
            t.i = n - 1;
            out.push_back(t);
            s = p;
        } else if (isnamestart(c)) {
            Token t = tok(K_NAME);
            t.s = s;
            while (isnamechar(*s))
                s++;
            t.len = (size_t)(s - t.s);
            out.push_back(t);
        } else {
            // s[1] is readable because c is not the terminator. Two-character operators are tried
            // first, so "<=" is not read as "<" followed by "=".
            char d = s[1];
            Op op;
            int n = 2;
            if (c == '<' && d == '<')
                op = SHL;
            else if (c == '>' && d == '>')
                op = SHR;
            else if (c == '<' && d == '=')
                op = LE;
            else if (c == '>' && d == '=')
                op = GE;
            else if (c == '=' && d == '=')
                op = EQ;
            else if (c == '!' && d == '=')
                op = NE;
            else if (c == '&' && d == '&')
                op = LAND;
            else if (c == '|' && d == '|')
                op = LOR;
            else {
                n = 1;
                switch (c) {
                case '(':
                    out.push_back(tok(K_LP));
                    s++;
                    continue;
                case ')':
                    out.push_back(tok(K_RP));
                    s++;
                    continue;
                case ',':
                    out.push_back(tok(K_COMMA));
                    s++;
                    continue;
                case '<':
                    op = LT;
                    break;
                case '>':
                    op = GT;
                    break;
                case '!':
                    op = NOT;
                    break;
                case '~':
                    op = BITNOT;
                    break;
                case '+':
                    op = ADD;
                    break;
                case '-':
                    // '-' is always lexed as SUB; Parser::unary turns it into NEG where an operand
                    // is due.
                    op = SUB;
                    break;
                case '*':
                    op = MUL;
                    break;
                case '/':
                    op = DIV;
                    break;
                case '%':
                    op = MOD;
                    break;
                case '&':
                    op = BAND;
                    break;
                case '|':
                    op = BOR;
                    break;
                case '^':
                    op = BXOR;
                    break;
                default:
                    return refuse("unknown character " + quoted(std::string(1, c)));
                }
            }
            out.push_back(optok(op));
            s += n;
        }
    }
    return true;
}

// Tells whether the last token can end an operand, so that a sign after it is binary. ")" counts,
// so "($i1) -1" also becomes an addition.
bool ends_operand(const std::vector<Token>& out)
{
    if (out.empty())
        return false;
    Kind k = out.back().kind;
    return k == K_INT || k == K_FLOAT || k == K_VAR || k == K_RP;
}

// Atoms are read as if joined by spaces: numbers keep their exact value and
// type, symbols are lexed as text. In the joined text a negative number right
// after an operand is a subtraction ("$i1 -1"); adding the negative constant
// gives the same value in ints and in floats, and keeps -2147483648 an int.
bool lex_atoms(long argc, const t_atom* argv, std::vector<Token>& out)
{
    for (long k = 0; k < argc; k++) {
        const t_atom& a = argv[k];
        if (a.a_type == A_LONG) {
            Token t = tok(K_INT);
            t.i = a.a_w.w_long;
            // Example: the atoms $i1 and -1 become $i1 + -1, while a -1 with nothing before it
            // stays a single constant.
            if (t.i < 0 && ends_operand(out))
                out.push_back(optok(ADD));
            out.push_back(t);
        } else if (a.a_type == A_FLOAT) {
            Token t = tok(K_FLOAT);
            t.f = a.a_w.w_float;
            if (std::signbit(t.f) && ends_operand(out))
                out.push_back(optok(ADD));
            out.push_back(t);
        } else if (a.a_type == A_SYM) {
            t_symbol* s = atom_getsym(&a);
            if (!s || !s->s_name)
                return refuse("unreadable symbol");
            if (!lex_text(s->s_name, out))
                return false;
        } else {
            return refuse("unreadable atom");
        }
    }
    return true;
}

// --- parser ---------------------------------------------------------------------

int precedence(Op op)
{
    // C-like binding strengths, where higher binds tighter. 0 marks an operation that cannot join
    // two operands, and it stops Parser::binary.
    switch (op) {
    case MUL:
    case DIV:
    case MOD:
        return 10;
    case ADD:
    case SUB:
        return 9;
    case SHL:
    case SHR:
        return 8;
    case LT:
    case LE:
    case GT:
    case GE:
        return 7;
    case EQ:
    case NE:
        return 6;
    case BAND:
        return 5;
    case BXOR:
        return 4;
    case BOR:
        return 3;
    case LAND:
        return 2;
    case LOR:
        return 1;
    default:
        return 0;
    }
}

// How a token reads in a reason.
std::string text_of(const Token& t)
{
    switch (t.kind) {
    case K_INT:
        return std::to_string(t.i);
    case K_FLOAT: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", t.f);
        return buf;
    }
    case K_VAR:
        return std::string(t.vtype == TI ? "$i" : "$f") + std::to_string(t.i + 1);
    case K_NAME:
        return std::string(t.s, t.len);
    case K_LP:
        return "(";
    case K_RP:
        return ")";
    case K_COMMA:
        return ",";
    case K_OP:
        break;
    }
    switch (t.op) {
    case NOT:
        return "!";
    case BITNOT:
        return "~";
    case MUL:
        return "*";
    case DIV:
        return "/";
    case MOD:
        return "%";
    case ADD:
        return "+";
    case SUB:
        return "-";
    case SHL:
        return "<<";
    case SHR:
        return ">>";
    case LT:
        return "<";
    case LE:
        return "<=";
    case GT:
        return ">";
    case GE:
        return ">=";
    case EQ:
        return "==";
    case NE:
        return "!=";
    case BAND:
        return "&";
    case BXOR:
        return "^";
    case BOR:
        return "|";
    case LAND:
        return "&&";
    case LOR:
        return "||";
    default:
        return "?";
    }
}

// Recursive-descent parser using precedence climbing. It appends nodes to the shared vector and
// returns node indices, or -1 after a failure whose reason is already recorded.
struct Parser {
    const std::vector<Token>& toks;
    std::vector<Node>& nodes;
    // Index of the next unread token.
    size_t p = 0;
    // Current depth of unary operators, parentheses and calls. kMaxNesting bounds it to limit the
    // parser's own recursion.
    int nesting = 0;
    int8_t vartype[kPositions] = {-1, -1, -1, -1, -1, -1, -1, -1, -1}; // -1 unused, else the first form seen

    bool at(Kind k) const { return p < toks.size() && toks[p].kind == k; }

    std::string word(size_t i) const { return quoted(text_of(toks[i])); }

    int32_t fail(const std::string& why)
    {
        refuse(why);
        return -1;
    }

    // An operand was due at token i.
    int32_t no_operand(size_t i)
    {
        // Examples: "3 +" fails with no operand after "+", and "* 3" fails with no operand before
        // "*".
        if (i > 0)
            return fail("no operand after " + word(i - 1));
        if (i < toks.size())
            return fail("no operand before " + word(i));
        return fail("empty expression");
    }

    int32_t too_deep() { return fail("expression nested too deeply"); }

    // Builds a node over existing children and returns its index, or -1 when its depth would pass
    // kMaxDepth.
    int32_t add(Op op, Type type, int32_t a = -1, int32_t b = -1)
    {
        Node n{};
        n.op = op;
        n.type = type;
        n.a = a;
        n.b = b;
        int32_t da = a >= 0 ? nodes[a].depth : 0, db = b >= 0 ? nodes[b].depth : 0;
        n.depth = 1 + (da > db ? da : db);
        if (n.depth > kMaxDepth)
            return too_deep();
        nodes.push_back(n);
        return (int32_t)nodes.size() - 1;
    }

    // Mixed operands give a float: the result is an int only when both sides are ints.
    Type either(int32_t a, int32_t b) const { return nodes[a].type == TI && nodes[b].type == TI ? TI : TF; }

    // Reads operations that bind at least minprec. The right operand is read with prec + 1, so
    // equal operators group to the left: "1-2-3" gives SUB(SUB(1,2),3) = -4. "1+2*3" reads 2*3
    // first because MUL outranks ADD.
    int32_t binary(int minprec)
    {
        int32_t lhs = unary();
        while (lhs >= 0 && at(K_OP)) {
            Op op = toks[p].op;
            int prec = precedence(op);
            if (prec == 0 || prec < minprec)
                break;
            p++;
            int32_t rhs = binary(prec + 1);
            if (rhs < 0)
                return -1;
            // Only the four arithmetic operators follow their operands' types. Shifts, bitwise
            // operators, % and comparisons and logic always give ints. So "7/2" is 3 while "7/2.0"
            // is 3.5.
            Type t = TI;
            if (op == MUL || op == DIV || op == ADD || op == SUB)
                t = either(lhs, rhs);
            lhs = add(op, t, lhs, rhs);
        }
        return lhs;
    }

    int32_t unary()
    {
        if (!at(K_OP))
            return primary();
        Op op = toks[p].op;
        // A binary-only operator where an operand is due, e.g. "*" in "3 + * 2", is reported as a
        // missing operand.
        if (op != ADD && op != SUB && op != NOT && op != BITNOT)
            return no_operand(p);
        if (++nesting > kMaxNesting)
            return too_deep();
        p++;
        int32_t a = unary();
        nesting--;
        if (a < 0)
            return -1;
        // a box reads "+2" as the number 2, so "+" must read the same in text
        if (op == ADD)
            return a;
        if (op == SUB)
            return add(NEG, nodes[a].type, a);
        // ! and ~ give ints whatever their operand.
        return add(op, TI, a);
    }

    // A ")" was due at token p, closing what opened at token open.
    int32_t unclosed(size_t open)
    {
        if (p < toks.size())
            return fail("expected \")\" before " + word(p));
        return fail(word(open) + " not closed");
    }

    int32_t primary()
    {
        if (p >= toks.size())
            return no_operand(p);
        // p moves past the token before the switch, so the error paths refer to it as p - 1.
        const Token& t = toks[p++];
        switch (t.kind) {
        case K_INT: {
            int32_t k = add(CONST, TI);
            if (k >= 0)
                nodes[k].i = t.i;
            return k;
        }
        case K_FLOAT: {
            int32_t k = add(CONST, TF);
            if (k >= 0)
                nodes[k].f = t.f;
            return k;
        }
        case K_VAR: {
            if (vartype[t.i] < 0)
                vartype[t.i] = (int8_t)t.vtype;
            int32_t k = add(VAR, t.vtype);
            if (k >= 0)
                nodes[k].i = t.i;
            return k;
        }
        case K_LP: {
            // Kept so the unclosed message can name this "(".
            size_t open = p - 1;
            if (++nesting > kMaxNesting)
                return too_deep();
            int32_t k = binary(1);
            nesting--;
            if (k < 0)
                return -1;
            if (!at(K_RP))
                return unclosed(open);
            p++;
            return k;
        }
        case K_NAME:
            return call(t);
        default:
            return no_operand(p - 1);
        }
    }

    int32_t call(const Token& name)
    {
        const Fn* fn = nullptr;
        // Compares by length and then bytes, because the name points into the lexed text and has
        // no terminator of its own.
        for (const Fn& f : kFunctions)
            if (std::strlen(f.name) == name.len && std::memcmp(f.name, name.s, name.len) == 0)
                fn = &f;
        std::string called = quoted(text_of(name));
        if (!fn)
            return fail((at(K_LP) ? "unknown function " : "unknown name ") + called);
        if (!at(K_LP))
            return fail(called + " needs \"(\" after it");
        size_t open = p;
        p++;
        if (++nesting > kMaxNesting)
            return too_deep();
        int32_t args[2] = {-1, -1};
        int n = 0;
        std::string arity = called + " takes " + std::to_string(fn->arity) +
                            (fn->arity == 1 ? " argument" : " arguments");
        // An empty list leaves n at 0, so "abs()" fails on the argument count.
        if (!at(K_RP)) {
            for (;;) {
                int32_t k = binary(1);
                if (k < 0)
                    return -1;
                // A third argument is refused after it is parsed and before it is stored, so args
                // never overflows.
                if (n == 2)
                    return fail(arity);
                args[n++] = k;
                if (!at(K_COMMA))
                    break;
                p++;
            }
        }
        nesting--;
        if (!at(K_RP))
            return unclosed(open);
        if (n != fn->arity)
            return fail(arity);
        p++;
        // Abs keeps its operand's type, min and max follow either(), int and round give ints.
        // Every F_MATH function, float included, gives a float.
        Type t = TF;
        switch (fn->op) {
        case F_ABS:
            t = nodes[args[0]].type;
            break;
        case F_MIN:
        case F_MAX:
            t = either(args[0], args[1]);
            break;
        case F_INT:
        case F_ROUND:
            t = TI;
            break;
        default:
            break;
        }
        int32_t k = add(fn->op, t, args[0], args[1]);
        if (k >= 0)
            nodes[k].i = (int32_t)(fn - kFunctions);
        return k;
    }

    // Tokens left over after a whole expression.
    void leftover()
    {
        // Called only when tokens remain after a parse that read at least one, so p - 1 is valid.
        // Example: "1 2" reports no operator between "1" and "2"; "1 )" reports unexpected ")"
        // after "1".
        const Token& t = toks[p];
        bool operand = t.kind == K_INT || t.kind == K_FLOAT || t.kind == K_VAR || t.kind == K_NAME || t.kind == K_LP;
        if (operand)
            refuse("no operator between " + word(p - 1) + " and " + word(p));
        else
            refuse("unexpected " + word(p) + " after " + word(p - 1));
    }
};

// --- evaluation -------------------------------------------------------------------

int32_t wrap(int64_t v) { return (int32_t)(uint32_t)(uint64_t)v; }

int32_t truncate(double d) { return host::trunc_long(d); }

// Posted once for each division evaluated with a zero divisor; the division itself yields 0.
void divide_by_zero() { object_post(nullptr, "expr: divide by zero"); }

template <class T>
int32_t relation(Op op, T l, T r)
{
    switch (op) {
    case LT:
        return l < r;
    case LE:
        return l <= r;
    case GT:
        return l > r;
    case GE:
        return l >= r;
    case EQ:
        return l == r;
    default:
        return l != r;
    }
}

// Evaluates a built tree against the atoms of one call. n, argc and argv are only read, so one
// Expr can be evaluated repeatedly.
struct Eval {
    const Node* n;
    long argc;
    const t_atom* argv;

    // Logical value of any node: nonzero in its own type.
    bool truth(int32_t k) const { return n[k].type == TI ? ival(k) != 0 : fval(k) != 0.0; }

    // Both operands, the left first: that is the order in which anything they
    // post (a division by zero) appears.
    template <class F>
    auto ints(const Node& x, F f) const
    {
        int32_t l = ival(x.a);
        return f(l, ival(x.b));
    }
    template <class F>
    auto floats(const Node& x, F f) const
    {
        double l = fval(x.a);
        return f(l, fval(x.b));
    }

    int32_t compare(const Node& x) const
    {
        // Comparisons give ints holding 0 or 1. They compare in floats as soon as one side is a
        // float, so "$i1 < 2.5" does not truncate 2.5.
        auto rel = [&x](auto l, auto r) { return relation(x.op, l, r); };
        if (n[x.a].type == TI && n[x.b].type == TI)
            return ints(x, rel);
        return floats(x, rel);
    }

    int32_t ival(int32_t k) const
    {
        const Node& x = n[k];
        // A float node read as an int is computed in floats and truncated once. int(7/2.0)
        // therefore truncates 3.5 and does not divide ints.
        if (x.type == TF)
            return truncate(fval(k));
        switch (x.op) {
        case CONST:
            return x.i;
        case VAR:
            // Without atoms, or for a position beyond those supplied, a variable reads as 0.
            return argv && x.i < argc ? atom_getlong(&argv[x.i]) : 0;
        case NEG:
            // Arithmetic runs in 64 bits and wrap keeps the low 32 bits, so overflow wraps in
            // two's complement: 2147483647 + 1 gives -2147483648.
            return wrap(-(int64_t)ival(x.a));
        case NOT:
            return !truth(x.a);
        case BITNOT:
            return ~ival(x.a);
        case MUL:
            return ints(x, [](int32_t l, int32_t r) { return wrap((int64_t)l * r); });
        case ADD:
            return ints(x, [](int32_t l, int32_t r) { return wrap((int64_t)l + r); });
        case SUB:
            return ints(x, [](int32_t l, int32_t r) { return wrap((int64_t)l - r); });
        case DIV:
        case MOD: {
            int32_t l = ival(x.a), r = ival(x.b);
            if (r == 0) {
                divide_by_zero();
                return 0;
            }
            if (x.op == DIV)
                return wrap((int64_t)l / r);
            // l % -1 is 0 for every l. Answering directly avoids computing INT32_MIN % -1, which
            // C++ leaves undefined.
            return r == -1 ? 0 : l % r;
        }
        case SHL:
        case SHR: {
            int32_t l = ival(x.a), r = ival(x.b);
            // Counts outside 0..31 give 0 for both shifts. A left shift is done unsigned, so bits
            // shifted out are dropped.
            if (r < 0 || r >= 32)
                return 0;
            return x.op == SHL ? (int32_t)((uint32_t)l << r) : l >> r;
        }
        case LT:
        case LE:
        case GT:
        case GE:
        case EQ:
        case NE:
            return compare(x);
        case BAND:
            return ints(x, [](int32_t l, int32_t r) { return l & r; });
        case BXOR:
            return ints(x, [](int32_t l, int32_t r) { return l ^ r; });
        case BOR:
            return ints(x, [](int32_t l, int32_t r) { return l | r; });
        case LAND:
            // C++ && and || stop early. Once the left side decides, the right side is not
            // evaluated and posts nothing.
            return truth(x.a) && truth(x.b);
        case LOR:
            return truth(x.a) || truth(x.b);
        case F_ABS: {
            int32_t v = ival(x.a);
            return v < 0 ? wrap(-(int64_t)v) : v;
        }
        case F_MIN:
            return ints(x, [](int32_t l, int32_t r) { return l < r ? l : r; });
        case F_MAX:
            return ints(x, [](int32_t l, int32_t r) { return l > r ? l : r; });
        case F_INT:
            return ival(x.a);
        case F_ROUND:
            // std::round rounds halves away from zero, so round(2.5) is 3 and round(-2.5) is -3
            // before truncation. An int operand is returned unchanged.
            return n[x.a].type == TI ? ival(x.a) : truncate(std::round(fval(x.a)));
        default:
            return 0;
        }
    }

    double fval(int32_t k) const
    {
        const Node& x = n[k];
        // An int node read as a float is computed in ints and then converted.
        if (x.type == TI)
            return ival(k);
        switch (x.op) {
        case CONST:
            return x.f;
        case VAR:
            return argv && x.i < argc ? atom_getfloat(&argv[x.i]) : 0.0;
        case NEG:
            return -fval(x.a);
        case MUL:
            return floats(x, [](double l, double r) { return l * r; });
        case ADD:
            return floats(x, [](double l, double r) { return l + r; });
        case SUB:
            return floats(x, [](double l, double r) { return l - r; });
        case DIV: {
            double l = fval(x.a), r = fval(x.b);
            // A zero divisor gives 0.0 and a post, not an infinity or NaN.
            if (r == 0.0) {
                divide_by_zero();
                return 0.0;
            }
            return l / r;
        }
        case F_ABS:
            return std::fabs(fval(x.a));
        case F_MIN:
            return floats(x, [](double l, double r) { return l < r ? l : r; });
        case F_MAX:
            return floats(x, [](double l, double r) { return l > r ? l : r; });
        case F_MATH: {
            double l = fval(x.a);
            // One-argument functions have no second child (b is -1) and receive 0.0, which their
            // table entry ignores.
            return kFunctions[x.i].math(l, x.b >= 0 ? fval(x.b) : 0.0);
        }
        default:
            return 0.0;
        }
    }
};

} // namespace

void lw_expr_destroy(t_object* x)
{
    // The class check means only expression blocks are freed. The nodes live in the same block, so
    // one free releases everything.
    if (x && x->o_class == lw_expr_class())
        sysmem_freeptr(x);
}

namespace {
host::Class make_exprclass()
{
    host::Class c;
    c.name = "expr";
    c.destroy = lw_expr_destroy;
    return c;
}
// The single pseudo-class that every expression header points at; expr_eval and lw_expr_destroy
// compare against its address.
t_class g_expr_class = {make_exprclass()};
} // namespace

t_class* lw_expr_class() { return &g_expr_class; }

const std::string& lw_expr_why() { return g_why; }

namespace {
void* build(long argc, t_atom* argv, t_atom* types)
{
    // Cleared first so lw_expr_why reports on this call only.
    g_why.clear();
    if (argc <= 0 || !argv) {
        refuse("empty expression");
        return nullptr;
    }
    std::vector<Token> toks;
    if (!lex_atoms(argc, argv, toks))
        return nullptr;
    // A symbol holding only spaces lexes to no tokens.
    if (toks.empty()) {
        refuse("empty expression");
        return nullptr;
    }
    std::vector<Node> nodes;
    Parser ps{toks, nodes};
    int32_t root = ps.binary(1);
    if (root < 0)
        return nullptr;
    // The parse can stop early at a token it cannot continue with, such as a stray ")" or a second
    // operand.
    if (ps.p != toks.size()) {
        ps.leftover();
        return nullptr;
    }

    // The header size rounded up to a multiple of Node's alignment, so the node array that follows
    // it is aligned. A 20-byte header with alignment 8 gives a head of 24.
    size_t head = (sizeof(Expr) + alignof(Node) - 1) / alignof(Node) * alignof(Node);
    char* block = sysmem_newptrclear(head + nodes.size() * sizeof(Node));
    if (!block) {
        refuse("out of memory");
        return nullptr;
    }
    Expr* e = reinterpret_cast<Expr*>(block);
    e->ob.o_class = lw_expr_class();
    e->ob.o_info = nullptr;
    e->root = root;
    e->count = (int32_t)nodes.size();
    e->nodes = reinterpret_cast<Node*>(block + head);
    // Copying the nodes into the block lets evaluation run without the vector, which is freed on
    // return.
    std::memcpy(e->nodes, nodes.data(), nodes.size() * sizeof(Node));

    // For each position the text uses, types receives a 0 of the type seen first. Unused positions
    // are left as they were.
    if (types) {
        for (int k = 0; k < kPositions; k++) {
            if (ps.vartype[k] == TI)
                atom_setlong(&types[k], 0);
            else if (ps.vartype[k] == TF)
                atom_setfloat(&types[k], 0.0);
        }
    }
    return e;
}

} // namespace

LW_API void* expr_new(long argc, t_atom* argv, t_atom* types)
{
    void* e = build(argc, argv, types);
    // the box being made says why its expression was refused
    if (!e && host::g_refused)
        host::g_refused->push_back(g_why);
    return e;
}

LW_API short expr_eval(void* expr, long argc, t_atom* argv, t_atom* result)
{
    Expr* e = static_cast<Expr*>(expr);
    // Returns 1 for a null or foreign pointer or a missing result. Returns 0 after writing a
    // result of the root node's type.
    if (!e || !result || e->ob.o_class != lw_expr_class())
        return 1;
    Eval ev{e->nodes, argc, argv};
    const Node& root = e->nodes[e->root];
    if (root.type == TI)
        atom_setlong(result, ev.ival(e->root));
    else
        atom_setfloat(result, ev.fval(e->root));
    return 0;
}
