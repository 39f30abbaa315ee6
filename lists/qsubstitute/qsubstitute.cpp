// qsubstitute: a working list in which every occurrence of an item can be
// replaced by other items or deleted, queried by position.
#include "membership.h"

#include <utility>

namespace {

// work is the list that is edited, queried and sent; replace builds into next and swaps the two,
// so their storage trades places on every replacement.
struct t_qsubstitute {
    lw::Box box;
    lw::Buffer work;
    lw::Buffer restore; // the creation-time list
    lw::Buffer next;    // where a replacement is built
    // Rebuilt from scratch by each delete, so no key carries over to the next.
    membership::Table table; // the keys of "delete"
    void* outlet;
};

// The bound on every list: working list, replacement and keys of delete.
t_atom_long size(const t_qsubstitute* x) { return x->box.maxlistsize; }

// Every match of `key` in the list as it was gives way to the replacement;
// the list is cut at maxlistsize.
void replace(t_qsubstitute* x, const t_atom& key, long rc, const t_atom* rv)
{
    t_atom_long room = size(x), k = 0;
    t_atom* dst = x->next.atoms;
    // Reading from work while writing into next keeps a long replacement from overwriting unread
    // items; example: work 1 2 1, key 1, replacement a b, room 12 gives a b 2 a b, and an empty
    // replacement deletes the matches.
    for (t_atom_long i = 0; i < x->work.count && k < room; i++) {
        const t_atom& a = x->work.atoms[i];
        if (!atom_identical(&a, &key)) {
            dst[k++] = a;
            continue;
        }
        for (t_atom_long j = 0, m = lw::fit(rc, room - k); j < m; j++)
            dst[k++] = rv[j];
    }
    x->next.count = k;
    // The old working list's storage becomes the scratch space for the next replacement.
    std::swap(x->work, x->next);
}

void query(t_qsubstitute* x, t_atom_long i)
{
    t_atom_long n = x->work.count;
    if (n <= 0)
        return;
    // The position is clamped into the list: with four items, -3 reads item 0 and 15 reads item 3.
    const t_atom& a = x->work.atoms[i < 0 ? 0 : i >= n ? n - 1 : i];
    // A symbol goes out as a one-member list, other atoms through out_atom.
    if (a.a_type == A_SYM)
        outlet_list(x->outlet, nullptr, 1, const_cast<t_atom*>(&a));
    else
        lw::out_atom(x->outlet, a);
}

void one(t_qsubstitute* x, t_atom_long n)
{
    t_atom a = lw::along(n);
    // Right inlet: the working list becomes this one int; left: the int is a position to read.
    if (lw::inlet(x))
        lw::buffer_copy(x->work, size(x), 1, &a);
    else
        query(x, n);
}

void in_int(t_qsubstitute* x, t_atom_long n) { one(x, n); }
void in_float(t_qsubstitute* x, double f) { one(x, lw::trunc_long(f)); }

void in_list(t_qsubstitute* x, t_symbol*, long argc, t_atom* argv)
{
    if (lw::inlet(x))
        lw::buffer_copy(x->work, size(x), argc, argv);
    else if (argc > 0)
        replace(x, argv[0], argc - 1, argv + 1);
}

void in_anything(t_qsubstitute* x, t_symbol* s, long argc, t_atom* argv)
{
    if (lw::inlet(x))
        x->work.count = lw::message_copy(x->work.atoms, size(x), s, argc, argv);
    else
        replace(x, lw::asym(s), argc, argv);
}

void del(t_qsubstitute* x, t_symbol*, long argc, t_atom* argv)
{
    membership::Table& t = x->table;
    // Keys past maxlistsize are left out.
    t_atom_long n = lw::fit(argc, size(x));
    membership::table_reset(t, n);
    for (t_atom_long i = 0; i < n; i++)
        membership::table_add(t, membership::identity(argv[i]));
    t_atom_long k = 0;
    // Kept items are packed toward the front in order; k never passes i, so no unread item is
    // overwritten. Example: 1 a 2 a with delete a gives 1 2.
    for (t_atom_long i = 0; i < x->work.count; i++)
        if (!membership::table_has(t, membership::identity(x->work.atoms[i])))
            x->work.atoms[k++] = x->work.atoms[i];
    x->work.count = k;
}

void restore(t_qsubstitute* x) { lw::buffer_copy(x->work, size(x), x->restore.count, x->restore.atoms); }

// Clearing leaves the single int 0, not an empty list.
void clear(t_qsubstitute* x)
{
    t_atom zero = lw::along(0);
    lw::buffer_copy(x->work, size(x), 1, &zero);
}

void bang(t_qsubstitute* x)
{
    // An empty working list still answers a bang, as an empty list.
    if (x->work.count == 0)
        outlet_list(x->outlet, nullptr, 0, x->work.atoms);
    else
        lw::out_message(x->outlet, x->work.count, x->work.atoms);
}

bool create(t_qsubstitute* x, lw::Args& a)
{
    // The delete table is made for a.size keys and follows maxlistsize through resized.
    membership::table_new(x->table, a.size, false);
    return true;
}

void destroy(t_qsubstitute* x) { membership::table_free(x->table); }

// Keeps the table sized to the new maxlistsize, so delete's keys, cut to that size, still fit.
void resized(t_qsubstitute* x, t_atom_long, t_atom_long newsize) { membership::table_resize(x->table, newsize); }

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qsubstitute> c("qsubstitute",
                               "Replaces or deletes every occurrence of an item in a stored list, and reads it by position.");
    c.inlet("List, first is replaced by rest.",
            "A list or message: every item equal to its first member is replaced by the rest; an int reads an item.");
    c.inlet("Starting List.", "The working list: a list, message or number.");
    c.outlet(&t_qsubstitute::outlet, "List with items replaced.");
    c.arg("list", "the starting list, which restore returns to; none is the single int 0");
    c.listsize(lw::kLargeListSize);
    c.buffer(&t_qsubstitute::work, lw::along(0), true);
    c.buffer(&t_qsubstitute::restore, lw::along(0), true);
    c.buffer(&t_qsubstitute::next, lw::along(0));
    c.message("int", in_int,
              "Left: sends the item at that position, clamped into the list (a symbol as a one-member list). Right: "
              "the working list becomes that int.",
              lw::at_every_inlet);
    c.message("float", in_float, "As int, truncated.", lw::at_every_inlet);
    c.message("list", in_list,
              "Left: replaces every item identical to the first member by the other members; no output. Right: "
              "the working list.",
              lw::at_every_inlet);
    c.message("anything", in_anything,
              "Left: replaces every item identical to the selector by the arguments. Right: the working list, "
              "selector first.",
              lw::at_every_inlet);
    c.message("delete", del, "Removes every item identical to one of the arguments.", lw::at_every_inlet);
    c.message("restore", restore, "The working list becomes the starting list again.", lw::at_every_inlet);
    c.message("clear", clear, "The working list becomes the single int 0.", lw::at_every_inlet);
    c.message("bang", bang, "Sends the working list (led by a symbol, as a message).", lw::at_every_inlet);
    c.create(create);
    c.destroy(destroy);
    c.resized(resized);
    return c.finish();
}
