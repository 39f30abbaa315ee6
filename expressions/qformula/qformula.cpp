// qformula: an expression typed into the box, evaluated over a stream of
// numbers or over every member of a list. Terms name the current and earlier
// inputs, earlier results and a constant; they become the host evaluator's
// positional variables.
#include "object.h"

#include <cstring>

namespace {

constexpr int kArgs = 9;
constexpr int kHistory = 5;
constexpr int kConstant = 4; // argument position of iC / fC
constexpr long kMaxTextAtoms = 256;

struct t_qformula {
    lw::Box box;
    lw::Buffer results;
    t_atom args[kArgs];
    t_atom yhist[kHistory];  // newest last
    t_atom inhist[kHistory]; // newest last
    int32_t inmap[kHistory];
    int32_t ymap[kHistory];
    int32_t depth;
    int32_t seedout;
    void* outlet;
    void* expr;
};

// Each term names an argument position: 0-3 the inputs 0-3 steps back, 4 the
// constant, 5-8 the results 1-4 steps back.
struct TermName {
    const char* name;
    const char* var;
    int pos;
};

constexpr TermName kTerms[] = {
    {"in", "$i1", 0},   {"in-1", "$i2", 1}, {"in-2", "$i3", 2}, {"in-3", "$i4", 3}, {"iC", "$i5", 4},
    {"iy-1", "$i6", 5}, {"iy-2", "$i7", 6}, {"iy-3", "$i8", 7}, {"iy-4", "$i9", 8}, {"fn", "$f1", 0},
    {"fn-1", "$f2", 1}, {"fn-2", "$f3", 2}, {"fn-3", "$f4", 3}, {"fC", "$f5", 4},   {"fy-1", "$f6", 5},
    {"fy-2", "$f7", 6}, {"fy-3", "$f8", 7}, {"fy-4", "$f9", 8},
};

constexpr const char* kPositional[] = {"$i1", "$i2", "$i3", "$i4", "$i5", "$i6", "$i7", "$i8", "$i9",
                                       "$f1", "$f2", "$f3", "$f4", "$f5", "$f6", "$f7", "$f8", "$f9"};

void shift(t_atom* hist) { std::memmove(hist, hist + 1, (kHistory - 1) * sizeof(t_atom)); }

// The last five atoms of a list, newest last; slots the list cannot fill keep
// their type with value 0.
void take_history(t_atom* hist, const t_atom* src, t_atom_long n)
{
    t_atom_long m = n < kHistory ? n : kHistory;
    for (t_atom_long j = 0; j < kHistory - m; j++)
        hist[j].a_w.w_long = 0;
    for (t_atom_long j = 0; j < m; j++)
        hist[kHistory - m + j] = src[n - m + j];
}

t_atom evaluate(t_qformula* x)
{
    t_atom r = lw::anothing();
    expr_eval(x->expr, kArgs, x->args, &r);
    return r;
}

// One number: the histories step on and the number joins them in the type of
// the newest input atom: an int stays an int only in an int atom, a float a
// float only in a float atom. Before any list or seed the atom has no type and
// takes the number's.
void single(t_qformula* x, bool isint, t_atom_long n, double f)
{
    shift(x->inhist);
    shift(x->yhist);
    t_atom& cur = x->inhist[kHistory - 1];
    bool untyped = cur.a_type == A_NOTHING;
    if (isint) {
        if (cur.a_type == A_LONG || untyped)
            atom_setlong(&cur, n);
        else
            atom_setfloat(&cur, n);
    } else {
        if (cur.a_type == A_FLOAT || untyped)
            atom_setfloat(&cur, f);
        else
            atom_setlong(&cur, lw::trunc_long(f));
    }
    for (int k = 0; k < kHistory; k++) {
        if (x->inmap[k] >= 0)
            x->args[x->inmap[k]] = x->inhist[kHistory - 1 - k];
        if (x->ymap[k] >= 0)
            x->args[x->ymap[k]] = x->yhist[kHistory - 1 - k];
    }
    t_atom r = evaluate(x);
    x->yhist[kHistory - 1] = r;
    lw::out_atom(x->outlet, r);
}

void left_int(t_qformula* x, t_atom_long n) { single(x, true, n, 0.0); }
void left_float(t_qformula* x, double f) { single(x, false, 0, f); }

void set_constant(t_qformula* x, double v)
{
    t_atom& c = x->args[kConstant];
    if (c.a_type == A_FLOAT)
        atom_setfloat(&c, v);
    else if (c.a_type == A_LONG)
        atom_setlong(&c, lw::trunc_long(v));
}

// The right inlet sets the constant.
void constant(t_qformula* x, long, double v) { set_constant(x, v); }

void in_list(t_qformula* x, t_symbol*, long argc, t_atom* argv)
{
    t_atom_long n = argc < x->box.maxlistsize ? (t_atom_long)argc : x->box.maxlistsize;
    if (n < 0)
        n = 0;
    t_atom* res = x->results.atoms;
    t_atom_long start = 0;
    if (x->depth > 0) {
        t_atom_long seeds = x->depth < n ? x->depth : n;
        for (t_atom_long i = 0; i < seeds; i++)
            res[i] = argv[i];
        start = x->depth;
    }
    for (t_atom_long i = start; i < n; i++) {
        for (int k = 0; k < kHistory; k++) {
            if (x->inmap[k] >= 0) {
                t_atom& a = x->args[x->inmap[k]];
                if (i - k >= 0)
                    a = argv[i - k];
                else
                    a.a_w.w_long = 0;
            }
            if (x->ymap[k] >= 0) {
                t_atom& a = x->args[x->ymap[k]];
                if (i - k >= 0)
                    a = res[i - k];
                else
                    a.a_w.w_long = 0;
            }
        }
        res[i] = evaluate(x);
    }
    x->results.count = n;
    take_history(x->inhist, argv, n);
    take_history(x->yhist, res, n);
    outlet_list(x->outlet, nullptr, n, res);
}

// A list is processed at either inlet.
void cold_list(t_qformula* x, long, long argc, t_atom* argv) { in_list(x, nullptr, argc, argv); }

void bang(t_qformula* x)
{
    const t_atom& newest = x->inhist[kHistory - 1];
    const t_atom& previous = x->inhist[kHistory - 2];
    if (newest.a_type == A_LONG) {
        int64_t v = 2 * (int64_t)newest.a_w.w_long - (int64_t)atom_getlong(&previous);
        left_int(x, (t_atom_long)(uint32_t)(uint64_t)v);
    } else {
        left_float(x, 2.0 * atom_getfloat(&newest) - atom_getfloat(&previous));
    }
}

void seed(t_qformula* x, t_symbol*, long argc, t_atom* argv)
{
    t_atom_long n = lw::buffer_copy(x->results, x->box.maxlistsize, argc, argv);
    take_history(x->inhist, x->results.atoms, n);
    take_history(x->yhist, x->results.atoms, n);
    if (x->seedout)
        outlet_list(x->outlet, nullptr, n, x->results.atoms);
}

void clear(t_qformula* x)
{
    for (int k = 0; k < kHistory; k++) {
        x->inhist[k].a_w.w_long = 0;
        x->yhist[k].a_w.w_long = 0;
    }
}

void seedout(t_qformula* x) { x->seedout = 1; }
void noseedout(t_qformula* x) { x->seedout = 0; }

bool create(t_qformula* x, lw::Args& a)
{
    long count = a.argc < kMaxTextAtoms ? a.argc : kMaxTextAtoms;
    t_atom text[kMaxTextAtoms];
    int32_t inmap[kHistory], ymap[kHistory];
    for (int k = 0; k < kHistory; k++)
        inmap[k] = ymap[k] = -1;
    int32_t depth = -1;
    bool inputs = false;
    auto record = [&](int pos) {
        if (pos < kConstant) {
            inmap[pos] = pos;
            inputs = true;
        } else if (pos > kConstant) {
            ymap[pos - kConstant] = pos;
            if (pos - kConstant > depth)
                depth = pos - kConstant;
        }
    };
    for (long i = 0; i < count; i++) {
        text[i] = a.argv[i];
        if (text[i].a_type != A_SYM)
            continue;
        t_symbol* s = atom_getsym(&text[i]);
        bool found = false;
        for (const TermName& t : kTerms) {
            if (s == gensym(t.name)) {
                atom_setsym(&text[i], gensym(t.var));
                record(t.pos);
                found = true;
                break;
            }
        }
        for (int k = 0; k < 2 * kArgs && !found; k++) {
            if (s != gensym(kPositional[k]))
                continue;
            // passed on as typed: only the named terms are filled before an
            // evaluation and set the recurrence depth; $i1 and $i2 pass silently
            if (k >= 2)
                object_post(nullptr, "Inappropriate argument to Qformula: Use in,fn,in-1,fn-1,iy-1,fy-1, etc.");
            found = true;
        }
    }
    t_atom types[kArgs] = {};
    x->expr = expr_new(count, text, types);
    if (!x->expr)
        return false;
    std::memcpy(x->args, types, sizeof types);
    x->args[kConstant].a_w.w_long = 0;
    std::memcpy(x->inmap, inmap, sizeof inmap);
    std::memcpy(x->ymap, ymap, sizeof ymap);
    x->depth = inputs ? 0 : depth;
    x->seedout = 1;
    return true;
}

void destroy(t_qformula* x) { freeobject((t_object*)x->expr); }

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qformula> c("qformula", "Evaluates an expression typed into the box over a stream of numbers or "
                                         "over every member of a list, with terms for earlier inputs and results.");
    c.inlet("List to process", "A number evaluated as the next input, or a list evaluated member by member.");
    c.number_inlet("List of results", constant, cold_list,
                   "A number sets the constant iC / fC; a list is processed as at the left inlet.");
    c.outlet(&t_qformula::outlet, "Merged Lists (A1 B1 A2 etc)");
    c.arg("expression", "the expression, with the terms in, in-1 ... in-3, iy-1 ... iy-4, iC and their f forms");
    c.listsize();
    c.buffer(&t_qformula::results, lw::along(0));
    c.create(create);
    c.destroy(destroy);
    c.inputs(left_int, left_float, in_list, "Evaluates the number as the next input, or every member of the list.");
    c.message("bang", bang, "Evaluates the next input guessed from the last two (twice the last minus the one "
                            "before).", lw::at_every_inlet);
    c.message("seed", seed, "Sets the earlier inputs and results from a list (sent on with seedout).",
              lw::at_every_inlet);
    c.message("clear", clear, "Sets the earlier inputs and results to 0.", lw::at_every_inlet);
    c.message("seedout", seedout, "seed sends its list on.", lw::at_every_inlet);
    c.message("noseedout", noseedout, "seed sends nothing.", lw::at_every_inlet);
    return c.finish();
}
