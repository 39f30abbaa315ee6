// The expression evaluator behind expr_new / expr_eval: C-like arithmetic over
// nine positional variables ($i1..$i9 read as ints, $f1..$f9 as floats).
// The text is parsed once into a tree whose node types are all known at that
// point, held in one block; evaluating walks the tree and allocates nothing.
#include "expr.h"
#include "internal.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

enum Type : uint8_t { TI, TF };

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
    F_FLOAT,
    F_ROUND,
    F_FLOOR,
    F_CEIL,
    F_POW,
    F_SQRT,
    F_EXP,
    F_LOG,
    F_LOG10,
    F_FMOD,
    F_SIN,
    F_COS,
    F_TAN,
    F_ASIN,
    F_ACOS,
    F_ATAN,
    F_ATAN2,
    F_SINH,
    F_COSH,
    F_TANH,
    F_HYPOT,
};

struct Node {
    Op op;
    Type type;
    int32_t a, b; // children, -1 when absent
    int32_t i;    // int constant, or variable position (0-based)
    int32_t depth;
    double f; // float constant
};

struct Expr {
    t_object ob;
    int32_t root;
    int32_t count;
    Node* nodes;
};

// Deep trees would exhaust the stack of the recursive parser and evaluator.
constexpr int kMaxNesting = 128;
constexpr int32_t kMaxDepth = 512;
constexpr int kPositions = 9;

struct Fn {
    const char* name;
    Op op;
    int arity;
};

constexpr Fn kFunctions[] = {
    {"abs", F_ABS, 1},     {"min", F_MIN, 2},     {"max", F_MAX, 2},     {"int", F_INT, 1},   {"float", F_FLOAT, 1},
    {"round", F_ROUND, 1}, {"floor", F_FLOOR, 1}, {"ceil", F_CEIL, 1},   {"pow", F_POW, 2},   {"sqrt", F_SQRT, 1},
    {"exp", F_EXP, 1},     {"log", F_LOG, 1},     {"log10", F_LOG10, 1}, {"fmod", F_FMOD, 2}, {"sin", F_SIN, 1},
    {"cos", F_COS, 1},     {"tan", F_TAN, 1},     {"asin", F_ASIN, 1},   {"acos", F_ACOS, 1}, {"atan", F_ATAN, 1},
    {"atan2", F_ATAN2, 2}, {"sinh", F_SINH, 1},   {"cosh", F_COSH, 1},   {"tanh", F_TANH, 1}, {"hypot", F_HYPOT, 2},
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
    if (*p == '.') {
        isfloat = true;
        p++;
        while (isdigitc(*p))
            p++;
    }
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
        while (q < p && v <= INT32_MAX)
            v = v * 10 + (*q++ - '0');
        if (v <= INT32_MAX) {
            Token t = tok(K_INT);
            t.i = (int32_t)v;
            out.push_back(t);
            return p;
        }
    }
    char buf[80];
    if (len >= sizeof buf)
        return nullptr;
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
            if (s[1] != 'i' && s[1] != 'f')
                return false;
            Token t = tok(K_VAR);
            t.vtype = s[1] == 'i' ? TI : TF;
            const char* p = s + 2;
            int n = 0, digits = 0;
            while (isdigitc(*p) && digits < 3) {
                n = n * 10 + (*p++ - '0');
                digits++;
            }
            if (digits == 0 || isdigitc(*p) || n < 1 || n > kPositions)
                return false;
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
                    return false;
                }
            }
            out.push_back(optok(op));
            s += n;
        }
    }
    return true;
}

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
            if (!s || !s->s_name || !lex_text(s->s_name, out))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// --- parser ---------------------------------------------------------------------

int precedence(Op op)
{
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

struct Parser {
    const std::vector<Token>& toks;
    std::vector<Node>& nodes;
    size_t p = 0;
    int nesting = 0;
    int8_t vartype[kPositions] = {-1, -1, -1, -1, -1, -1, -1, -1, -1}; // -1 unused, else the first form seen

    bool at(Kind k) const { return p < toks.size() && toks[p].kind == k; }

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
            return -1;
        nodes.push_back(n);
        return (int32_t)nodes.size() - 1;
    }

    Type either(int32_t a, int32_t b) const { return nodes[a].type == TI && nodes[b].type == TI ? TI : TF; }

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
        if (op != ADD && op != SUB && op != NOT && op != BITNOT)
            return -1;
        if (++nesting > kMaxNesting)
            return -1;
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
        return add(op, TI, a);
    }

    int32_t primary()
    {
        if (p >= toks.size())
            return -1;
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
            if (++nesting > kMaxNesting)
                return -1;
            int32_t k = binary(1);
            nesting--;
            if (k < 0 || !at(K_RP))
                return -1;
            p++;
            return k;
        }
        case K_NAME:
            return call(t);
        default:
            return -1;
        }
    }

    int32_t call(const Token& name)
    {
        const Fn* fn = nullptr;
        for (const Fn& f : kFunctions)
            if (std::strlen(f.name) == name.len && std::memcmp(f.name, name.s, name.len) == 0)
                fn = &f;
        if (!fn || !at(K_LP))
            return -1;
        p++;
        if (++nesting > kMaxNesting)
            return -1;
        int32_t args[2] = {-1, -1};
        int n = 0;
        if (!at(K_RP)) {
            for (;;) {
                int32_t k = binary(1);
                if (k < 0 || n == 2)
                    return -1;
                args[n++] = k;
                if (!at(K_COMMA))
                    break;
                p++;
            }
        }
        nesting--;
        if (!at(K_RP) || n != fn->arity)
            return -1;
        p++;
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
        return add(fn->op, t, args[0], args[1]);
    }
};

// --- evaluation -------------------------------------------------------------------

int32_t wrap(int64_t v) { return (int32_t)(uint32_t)(uint64_t)v; }

int32_t truncate(double d) { return host::trunc_long(d); }

void divide_by_zero() { object_post(nullptr, "expr: divide by zero"); }

struct Eval {
    const Node* n;
    long argc;
    const t_atom* argv;

    bool truth(int32_t k) const { return n[k].type == TI ? ival(k) != 0 : fval(k) != 0.0; }

    int32_t compare(const Node& x) const
    {
        if (n[x.a].type == TI && n[x.b].type == TI) {
            int32_t l = ival(x.a), r = ival(x.b);
            switch (x.op) {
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
        double l = fval(x.a), r = fval(x.b);
        switch (x.op) {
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

    int32_t ival(int32_t k) const
    {
        const Node& x = n[k];
        if (x.type == TF)
            return truncate(fval(k));
        switch (x.op) {
        case CONST:
            return x.i;
        case VAR:
            return argv && x.i < argc ? atom_getlong(&argv[x.i]) : 0;
        case NEG:
            return wrap(-(int64_t)ival(x.a));
        case NOT:
            return !truth(x.a);
        case BITNOT:
            return ~ival(x.a);
        case MUL: {
            int32_t l = ival(x.a);
            return wrap((int64_t)l * ival(x.b));
        }
        case ADD: {
            int32_t l = ival(x.a);
            return wrap((int64_t)l + ival(x.b));
        }
        case SUB: {
            int32_t l = ival(x.a);
            return wrap((int64_t)l - ival(x.b));
        }
        case DIV:
        case MOD: {
            int32_t l = ival(x.a), r = ival(x.b);
            if (r == 0) {
                divide_by_zero();
                return 0;
            }
            if (x.op == DIV)
                return wrap((int64_t)l / r);
            return r == -1 ? 0 : l % r;
        }
        case SHL:
        case SHR: {
            int32_t l = ival(x.a), r = ival(x.b);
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
        case BAND: {
            int32_t l = ival(x.a);
            return l & ival(x.b);
        }
        case BXOR: {
            int32_t l = ival(x.a);
            return l ^ ival(x.b);
        }
        case BOR: {
            int32_t l = ival(x.a);
            return l | ival(x.b);
        }
        case LAND:
            return truth(x.a) && truth(x.b);
        case LOR:
            return truth(x.a) || truth(x.b);
        case F_ABS: {
            int32_t v = ival(x.a);
            return v < 0 ? wrap(-(int64_t)v) : v;
        }
        case F_MIN: {
            int32_t l = ival(x.a), r = ival(x.b);
            return l < r ? l : r;
        }
        case F_MAX: {
            int32_t l = ival(x.a), r = ival(x.b);
            return l > r ? l : r;
        }
        case F_INT:
            return ival(x.a);
        case F_ROUND:
            return n[x.a].type == TI ? ival(x.a) : truncate(std::round(fval(x.a)));
        default:
            return 0;
        }
    }

    double fval(int32_t k) const
    {
        const Node& x = n[k];
        if (x.type == TI)
            return ival(k);
        switch (x.op) {
        case CONST:
            return x.f;
        case VAR:
            return argv && x.i < argc ? atom_getfloat(&argv[x.i]) : 0.0;
        case NEG:
            return -fval(x.a);
        case MUL: {
            double l = fval(x.a);
            return l * fval(x.b);
        }
        case ADD: {
            double l = fval(x.a);
            return l + fval(x.b);
        }
        case SUB: {
            double l = fval(x.a);
            return l - fval(x.b);
        }
        case DIV: {
            double l = fval(x.a), r = fval(x.b);
            if (r == 0.0) {
                divide_by_zero();
                return 0.0;
            }
            return l / r;
        }
        case F_ABS:
            return std::fabs(fval(x.a));
        case F_MIN: {
            double l = fval(x.a), r = fval(x.b);
            return l < r ? l : r;
        }
        case F_MAX: {
            double l = fval(x.a), r = fval(x.b);
            return l > r ? l : r;
        }
        case F_FLOAT:
            return fval(x.a);
        case F_FLOOR:
            return std::floor(fval(x.a));
        case F_CEIL:
            return std::ceil(fval(x.a));
        case F_POW: {
            double l = fval(x.a);
            return std::pow(l, fval(x.b));
        }
        case F_SQRT:
            return std::sqrt(fval(x.a));
        case F_EXP:
            return std::exp(fval(x.a));
        case F_LOG:
            return std::log(fval(x.a));
        case F_LOG10:
            return std::log10(fval(x.a));
        case F_FMOD: {
            double l = fval(x.a);
            return std::fmod(l, fval(x.b));
        }
        case F_SIN:
            return std::sin(fval(x.a));
        case F_COS:
            return std::cos(fval(x.a));
        case F_TAN:
            return std::tan(fval(x.a));
        case F_ASIN:
            return std::asin(fval(x.a));
        case F_ACOS:
            return std::acos(fval(x.a));
        case F_ATAN:
            return std::atan(fval(x.a));
        case F_ATAN2: {
            double l = fval(x.a);
            return std::atan2(l, fval(x.b));
        }
        case F_SINH:
            return std::sinh(fval(x.a));
        case F_COSH:
            return std::cosh(fval(x.a));
        case F_TANH:
            return std::tanh(fval(x.a));
        case F_HYPOT: {
            double l = fval(x.a);
            return std::hypot(l, fval(x.b));
        }
        default:
            return 0.0;
        }
    }
};

} // namespace

void lw_expr_destroy(t_object* x)
{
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
t_class g_expr_class = {make_exprclass()};
} // namespace

t_class* lw_expr_class() { return &g_expr_class; }

LW_API void* expr_new(long argc, t_atom* argv, t_atom* types)
{
    if (argc <= 0 || !argv)
        return nullptr;
    std::vector<Token> toks;
    if (!lex_atoms(argc, argv, toks) || toks.empty())
        return nullptr;
    std::vector<Node> nodes;
    Parser ps{toks, nodes};
    int32_t root = ps.binary(1);
    if (root < 0 || ps.p != toks.size())
        return nullptr;

    size_t head = (sizeof(Expr) + alignof(Node) - 1) / alignof(Node) * alignof(Node);
    char* block = sysmem_newptrclear(head + nodes.size() * sizeof(Node));
    if (!block)
        return nullptr;
    Expr* e = reinterpret_cast<Expr*>(block);
    e->ob.o_class = lw_expr_class();
    e->ob.o_info = nullptr;
    e->root = root;
    e->count = (int32_t)nodes.size();
    e->nodes = reinterpret_cast<Node*>(block + head);
    std::memcpy(e->nodes, nodes.data(), nodes.size() * sizeof(Node));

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

LW_API short expr_eval(void* expr, long argc, t_atom* argv, t_atom* result)
{
    Expr* e = static_cast<Expr*>(expr);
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
