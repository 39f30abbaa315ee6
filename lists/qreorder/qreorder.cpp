// qreorder: the members of a list picked and ordered by a template of
// positions and ranges.
#include "object.h"
#include "readlist.h"

#include <cstdint>
#include <limits>

namespace {

// Template items: an int atom is a position (negative: from the end), a
// symbol atom marks a range between the positions on either side.
struct t_qreorder {
    lw::Box box;
    lw::Buffer tmpl;
    lw::Buffer out;
    t_atom_long single; // a single number passes
    void* outlet;
};

using readlist::Source;

bool marker(const t_atom& a) { return a.a_type == A_SYM; }

// A final symbol after two or more items extends the template as a series:
// each new item is the one before plus the next of the template's differences,
// in turn. It ends at maxlistsize, before an item below 0 (posted), or before
// one past the int range. A template with ranges in it is not extended.
void extend(t_qreorder* x)
{
    t_atom* t = x->tmpl.atoms;
    t_atom_long n = x->tmpl.count, size = x->box.maxlistsize;
    if (n < 2)
        return;
    for (t_atom_long i = 0; i < n; i++)
        if (marker(t[i]))
            return;
    t_atom_long d = n - 1, j = 0;
    int64_t cur = t[n - 1].a_w.w_long;
    for (; n < size; n++) {
        int64_t next = cur + ((int64_t)t[j + 1].a_w.w_long - t[j].a_w.w_long);
        j = j + 1 == d ? 0 : j + 1;
        if (next < 0) {
            object_post(nullptr, "Warning: negative series in Qreorder");
            break;
        }
        if (next > std::numeric_limits<t_atom_long>::max())
            break;
        t[n] = lw::along((t_atom_long)next);
        cur = next;
    }
    x->tmpl.count = n;
}

void parse(t_qreorder* x, const Source& in, t_atom_long m)
{
    t_atom* t = x->tmpl.atoms;
    t_atom_long n = 0;
    bool run = false; // the atom before was a symbol
    for (t_atom_long i = 0; i < m; i++) {
        const t_atom& a = in[i];
        bool sym = a.a_type == A_SYM;
        if (a.a_type == A_LONG) {
            t[n++] = a;
            if (a.a_w.w_long == 0)
                x->single = 1;
        } else if (a.a_type == A_FLOAT)
            t[n++] = lw::along(lw::trunc_long(a.a_w.w_float));
        else if (sym && !run)
            t[n++] = a;
        else if (!sym)
            object_post(nullptr, "Invalid List Member");
        run = sym;
    }
    x->tmpl.count = n;
    if (m >= 3 && in[m - 1].a_type == A_SYM && n > 0 && marker(t[n - 1])) {
        x->tmpl.count = n - 1;
        extend(x);
    }
}

void parse_message(t_qreorder* x, const t_atom* head, long argc, const t_atom* argv)
{
    x->single = 0;
    Source in{head, argv, argc};
    parse(x, in, in.fit(x->box.maxlistsize));
}

// A range end: negative counts from the end, then held within 0 .. n.
t_atom_long end(const t_atom& a, t_atom_long n)
{
    int64_t p = a.a_w.w_long;
    if (p < 0)
        p += n;
    return p < 0 ? 0 : p > n ? n : (t_atom_long)p;
}

// Walks the template over an input of n members; a position below -n, like
// one at or past n, is skipped. The result stops at maxlistsize.
void reorder(t_qreorder* x, const Source& in, t_atom_long n)
{
    const t_atom* t = x->tmpl.atoms;
    t_atom_long tc = x->tmpl.count, room = x->box.maxlistsize, k = 0;
    t_atom* out = x->out.atoms;
    for (t_atom_long i = 0; i < tc && k < room; i++) {
        if (!marker(t[i])) {
            int64_t p = t[i].a_w.w_long;
            if (p < 0)
                p += n;
            if (p >= 0 && p < n)
                out[k++] = in[p];
            continue;
        }
        // a range needs a position on each side
        if (i == 0 || i + 1 >= tc || marker(t[i - 1]) || marker(t[i + 1]))
            continue;
        t_atom_long b = end(t[i - 1], n), c = end(t[i + 1], n);
        if (b > c)
            for (t_atom_long j = b - 1; j > c && k < room; j--)
                out[k++] = in[j];
        else if (b < c)
            for (t_atom_long j = b + 1; j < c && k < room; j++)
                out[k++] = in[j];
        else
            i++;
    }
    x->out.count = k;
    lw::out_message(x->outlet, k, out);
}

void number(t_qreorder* x, const t_atom& a, bool exact)
{
    if (lw::inlet(x)) {
        t_atom p = lw::along(atom_getlong(&a));
        lw::buffer_copy(x->tmpl, x->box.maxlistsize, 1, &p);
        x->single = exact && (p.a_w.w_long == 0 || p.a_w.w_long == -1);
    } else if (x->single) {
        x->out.count = lw::buffer_copy(x->out, x->box.maxlistsize, 1, &a);
        lw::out_message(x->outlet, x->out.count, x->out.atoms);
    }
}

void in_int(t_qreorder* x, t_atom_long n) { number(x, lw::along(n), true); }
void in_float(t_qreorder* x, double f) { number(x, lw::afloat(f), f == 0 || f == -1); }

void in_list(t_qreorder* x, t_symbol*, long argc, t_atom* argv)
{
    if (lw::inlet(x))
        parse_message(x, nullptr, argc, argv);
    else
        reorder(x, Source{nullptr, argv, argc}, lw::fit(argc, x->box.maxlistsize));
}

void in_anything(t_qreorder* x, t_symbol* s, long argc, t_atom* argv)
{
    t_atom head = lw::asym(s);
    if (lw::inlet(x))
        parse_message(x, &head, argc, argv);
    else
        reorder(x, Source{&head, argv, argc}, lw::fit(argc + 1, x->box.maxlistsize));
}

void bang(t_qreorder* x) { lw::out_message(x->outlet, x->out.count, x->out.atoms); }

void clear(t_qreorder* x)
{
    t_atom zero = lw::along(0);
    lw::buffer_copy(x->tmpl, x->box.maxlistsize, 1, &zero);
}

// Without arguments the template is -1, a range, 0: the list reversed.
bool create(t_qreorder* x, lw::Args& a)
{
    x->single = 0;
    if (a.argc > 0) {
        parse(x, Source{nullptr, a.argv, a.argc}, lw::fit(a.argc, a.size));
        return true;
    }
    const t_atom reverse[] = {lw::along(-1), lw::asym(gensym("x")), lw::along(0)};
    lw::buffer_copy(x->tmpl, a.size, 3, reverse);
    x->single = 1;
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qreorder> c("qreorder", "Picks and orders the members of a list by a template of positions and ranges.");
    c.inlet("List to process", "A list or message to rearrange; a single number passes when the template allows.");
    c.inlet("Swap template", "The template: positions (negative from the end) and symbols for the ranges between.");
    c.outlet(&t_qreorder::outlet, "Rearranged list");
    c.arg("template",
          "positions and range symbols; a final symbol after two or more extends the series (none: -1 x 0, the list "
          "reversed)");
    c.listsize();
    c.buffer(&t_qreorder::tmpl, lw::along(0));
    c.buffer(&t_qreorder::out, lw::along(0));
    c.message("int", in_int,
              "Left: sent alone when the template lets a single number pass. Right: the template becomes that one "
              "position; 0 and -1 let a single number pass.",
              lw::at_every_inlet);
    c.message("float", in_float,
              "Left: sent alone, as int. Right: the template becomes that position, truncated; exactly 0 or -1 "
              "lets a single number pass.",
              lw::at_every_inlet);
    c.message("list", in_list, "Left: sends the members the template picks, in its order. Right: the template.",
              lw::at_every_inlet);
    c.message("anything", in_anything,
              "Left: the same, with the selector as member 0. Right: the template, the selector first.",
              lw::at_every_inlet);
    c.message("bang", bang, "Sends the last result again.", lw::at_every_inlet);
    c.message("clear", clear, "The template becomes the one position 0.", lw::at_every_inlet);
    c.create(create);
    return c.finish();
}
