// The conditional expression shared by qchoose and qask: condition ? value :
// value, each part built by the host's evaluator, with one inlet per
// positional variable up to the highest one used.
#pragma once

#include "object.h"

namespace conditional {

constexpr int kPositions = 9;
enum Part { CONDITION, IFTRUE, IFFALSE, PARTS };

struct t_cond {
    lw::Box box;
    void* expr[PARTS];
    t_atom args[PARTS][kPositions];
    int16_t noelse;
    void* outlet;
};

inline bool holds(const t_atom& r)
{
    if (r.a_type == A_LONG)
        return r.a_w.w_long != 0;
    if (r.a_type == A_FLOAT)
        return r.a_w.w_float != 0.0f;
    return false;
}

inline void evaluate(t_cond* x)
{
    if (!x->expr[CONDITION])
        return;
    t_atom r = lw::anothing();
    expr_eval(x->expr[CONDITION], kPositions, x->args[CONDITION], &r);
    Part p = holds(r) ? IFTRUE : IFFALSE;
    if (p == IFFALSE && x->noelse)
        return;
    if (!x->expr[p])
        return;
    r = lw::anothing();
    expr_eval(x->expr[p], kPositions, x->args[p], &r);
    lw::out_atom(x->outlet, r);
}

// The number becomes the value of its position in every part that uses it,
// in the form that part reads it.
inline void store(t_cond* x, bool isint, t_atom_long n, double f)
{
    t_atom_long k = lw::inlet(x);
    if (k < 0 || k >= kPositions)
        return;
    for (int p = 0; p < PARTS; p++) {
        t_atom& a = x->args[p][k];
        if (a.a_type == A_LONG)
            atom_setlong(&a, isint ? n : lw::trunc_long(f));
        else if (a.a_type == A_FLOAT)
            atom_setfloat(&a, isint ? (double)n : f);
    }
    if (k == 0)
        evaluate(x);
}

inline void in_int(t_cond* x, t_atom_long n) { store(x, true, n, 0.0); }
inline void in_float(t_cond* x, double f) { store(x, false, 0, f); }
inline void bang(t_cond* x) { evaluate(x); }

// The inlets follow the expression, so they are made once it is built.
inline long one_inlet(const lw::Args&) { return 1; }

inline bool create(t_cond* x, lw::Args& a)
{
    long argc = a.argc;
    t_atom* argv = a.argv;
    // Only the first "?" and the first ":" after it divide the text; any other
    // is left in its part, which the evaluator then refuses.
    t_symbol* question = gensym("?");
    t_symbol* colon = gensym(":");
    long qpos = -1, cpos = -1;
    for (long i = 0; i < argc; i++) {
        if (argv[i].a_type != A_SYM)
            continue;
        t_symbol* s = atom_getsym(&argv[i]);
        if (s == question && qpos < 0)
            qpos = i;
        else if (s == colon && qpos >= 0 && cpos < 0)
            cpos = i;
    }
    if (qpos < 0)
        object_post(nullptr, "Qask ? needed to seperate expressions");
    else
        x->expr[CONDITION] = expr_new(qpos, argv, x->args[CONDITION]);
    long start = qpos + 1;
    if (cpos < 0) {
        x->noelse = 1;
        x->expr[IFTRUE] = expr_new(argc - start, argv + start, x->args[IFTRUE]);
    } else {
        x->expr[IFTRUE] = expr_new(cpos - start, argv + start, x->args[IFTRUE]);
        x->expr[IFFALSE] = expr_new(argc - cpos - 1, argv + cpos + 1, x->args[IFFALSE]);
    }
    int highest = 1;
    for (int p = 0; p < PARTS; p++)
        for (int k = 0; k < kPositions; k++)
            if (x->args[p][k].a_type != A_NOTHING && k + 1 > highest)
                highest = k + 1;
    lw::box_proxies(&x->box, highest);
    return true;
}

inline void destroy(t_cond* x)
{
    for (void* e : x->expr)
        if (e)
            freeobject((t_object*)e);
}

inline int setup(const char* name, const char* description)
{
    static const char* const inlets[kPositions] = {"$i1 or $f1", "$i2 or $f2", "$i3 or $f3", "$i4 or $f4", "$i5 or $f5",
                                                   "$i6 or $f6", "$i7 or $f7", "$i8 or $f8", "$i9 or $f9"};
    lw::Class<t_cond> c(name, description);
    // every inlet sets its position; the left one then evaluates, so the frame routes none
    c.inlet(inlets[0], "The value of $i1 and $f1; the expression is evaluated and its result goes out.");
    for (int k = 1; k < kPositions; k++)
        c.inlet(inlets[k], "The value of its position's variables, without output.");
    c.inlets_from_args(one_inlet, "one inlet per position up to the highest variable the expression uses");
    c.outlet(&t_cond::outlet, "Result of Conditional");
    c.arg("condition ? value : value", "the expression; without the : part a false condition sends nothing");
    c.create(create);
    c.destroy(destroy);
    c.message("int", in_int, "Sets the inlet's position; at the left inlet, evaluates.", lw::at_every_inlet);
    c.message("float", in_float, "Sets the inlet's position; at the left inlet, evaluates.", lw::at_every_inlet);
    c.message("bang", bang, "Evaluates with the values as they are.", lw::at_every_inlet);
    return c.finish();
}

} // namespace conditional
