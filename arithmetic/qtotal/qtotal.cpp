// qtotal: running totals member by member, with a starting list that
// "restore" brings back.
#include "../unary.h"

namespace {

struct t_qtotal {
    lw::Box box;
    lw::Buffer restore; // the starting list, from the creation arguments
    lw::Buffer sum;     // the totals: ints and floats only
    void* outlet;
    static unary::Unbounded bound(t_qtotal*) { return {}; }
};

using Totals = unary::Totals<t_qtotal>;

// A number as it is; a symbol counts as the integer 0.
t_atom number_or_zero(const t_atom& a) { return lw::isnum(a) ? a : lw::along(0); }

bool is_size_key(const t_atom& a) { return a.a_type == A_SYM && atom_getsym(&a) == gensym("@maxlistsize"); }

// Every argument is read, the size pair too: its two places hold 0.
bool create(t_qtotal* x, lw::Args& a)
{
    t_atom_long size = x->box.maxlistsize;
    lw::Buffer& sum = x->sum;
    lw::Buffer& restore = x->restore;
    if (a.argc == 1) {
        t_atom v = number_or_zero(a.argv[0]);
        lw::buffer_setall(sum, size, v);
        if (size > 0)
            restore.atoms[0] = v;
        restore.count = sum.count;
        return true;
    }
    sum.count = size > 0 ? 1 : 0;
    if (a.argc == 0)
        return true;
    t_atom_long k = lw::fit(a.argc, size);
    bool skip = false;
    for (t_atom_long i = 0; i < k; i++) {
        bool key = is_size_key(a.argv[i]);
        sum.atoms[i] = restore.atoms[i] = skip ? lw::along(0) : number_or_zero(a.argv[i]);
        skip = key;
    }
    sum.count = restore.count = k;
    return true;
}

void restore(t_qtotal* x)
{
    t_atom_long k = x->restore.count;
    for (t_atom_long i = 0; i < k; i++)
        x->sum.atoms[i] = x->restore.atoms[i];
    x->sum.count = k;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qtotal> c("qtotal", "Keeps running totals member by member, with a starting list to go back to.");
    c.inlet("Add and output", "A number adds to every total, a list member by member; the totals go out.");
    c.inlet("Add to stored list", "Adds as the left inlet does, without output.");
    c.outlet(&t_qtotal::outlet, "Accumulated totals");
    c.arg("list", "the starting list: one number starts every total, several start the totals in order (a symbol, "
                  "and an @maxlistsize pair among several, stand as int 0s)");
    c.listsize();
    c.size_pair_kept();
    c.buffer(&t_qtotal::restore, lw::along(0));
    c.buffer(&t_qtotal::sum, lw::along(0));
    Totals::declare(c, false);
    c.message("restore", restore, "The starting list replaces the first totals; the count becomes its length.",
              lw::at_every_inlet);
    c.create(create);
    return c.finish();
}
