// qpouch: a sorted set of integers; the right inlet chooses whether values
// at the left are stored or deleted, and "bang" reports the members.
#include "object.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

struct t_qpouch {
    lw::Box box;
    lw::Buffer members; // ascending, no duplicates
    lw::Buffer added;   // values a list adds, in the order they come
    // Values a list has added so far, for a constant-time "already in?":
    // open addressing, a slot in use when its stamp is the current one.
    t_atom_long* keys;
    uint32_t* stamps;
    uint32_t slots; // a power of two, at least twice the list size
    uint32_t stamp;
    t_atom_long storeflag;
    void* listoutlet;
    void* emptyoutlet;
};

// --- the set of values a list has added ---------------------------------------

uint32_t slots_for(t_atom_long size)
{
    uint32_t n = 2;
    while (n < 2 * (uint64_t)size)
        n *= 2;
    return n;
}

void table_make(t_qpouch* x, t_atom_long size)
{
    x->slots = slots_for(size);
    x->keys = (t_atom_long*)sysmem_newptr(x->slots * sizeof(t_atom_long));
    x->stamps = (uint32_t*)sysmem_newptr(x->slots * sizeof(uint32_t));
    if (x->stamps)
        std::memset(x->stamps, 0, x->slots * sizeof(uint32_t));
    x->stamp = 0;
}

void table_free(t_qpouch* x)
{
    if (x->keys)
        sysmem_freeptr(x->keys);
    if (x->stamps)
        sysmem_freeptr(x->stamps);
    x->keys = nullptr;
    x->stamps = nullptr;
}

// Empties the table by moving to a new stamp; the stamps are cleared only
// when the counter wraps.
void table_clear(t_qpouch* x)
{
    if (!x->stamps)
        return;
    if (++x->stamp == 0) {
        std::memset(x->stamps, 0, x->slots * sizeof(uint32_t));
        x->stamp = 1;
    }
}

// True when v was not in the table (and is now).
bool table_insert(t_qpouch* x, t_atom_long v)
{
    uint32_t mask = x->slots - 1;
    uint32_t h = ((uint32_t)v * 2654435761u) & mask;
    while (x->stamps[h] == x->stamp) {
        if (x->keys[h] == v)
            return false;
        h = (h + 1) & mask;
    }
    x->stamps[h] = x->stamp;
    x->keys[h] = v;
    return true;
}

// --- the set ---------------------------------------------------------------------------

t_atom_long value(const t_atom& a) { return a.a_w.w_long; }

// The position of the first member not less than v.
t_atom_long lower(t_qpouch* x, t_atom_long v)
{
    const t_atom* m = x->members.atoms;
    return std::lower_bound(m, m + x->members.count, v, [](const t_atom& a, t_atom_long b) { return value(a) < b; }) - m;
}

bool contains(t_qpouch* x, t_atom_long v)
{
    t_atom_long p = lower(x, v);
    return p < x->members.count && value(x->members.atoms[p]) == v;
}

void store(t_qpouch* x, t_atom_long v)
{
    lw::Buffer& m = x->members;
    if (m.count >= x->box.maxlistsize)
        return;
    t_atom_long p = lower(x, v);
    if (p < m.count && value(m.atoms[p]) == v)
        return;
    std::memmove(m.atoms + p + 1, m.atoms + p, (size_t)(m.count - p) * sizeof(t_atom));
    m.atoms[p] = lw::along(v);
    m.count++;
}

void remove(t_qpouch* x, t_atom_long v)
{
    lw::Buffer& m = x->members;
    t_atom_long p = lower(x, v);
    if (p >= m.count || value(m.atoms[p]) != v)
        return;
    std::memmove(m.atoms + p, m.atoms + p + 1, (size_t)(m.count - p - 1) * sizeof(t_atom));
    m.count--;
}

void apply(t_qpouch* x, t_atom_long v)
{
    if (x->storeflag)
        store(x, v);
    else
        remove(x, v);
}

// Stores the integer members of argv in turn, as one int after another
// would: a value already there or a full set changes nothing. New values are
// gathered first and merged in once, so a long list costs n log n.
void store_all(t_qpouch* x, long argc, const t_atom* argv)
{
    lw::Buffer& m = x->members;
    if (!x->keys || !x->stamps) {
        // no table (its memory was refused): one value at a time
        for (long i = 0; i < argc; i++)
            if (argv[i].a_type == A_LONG)
                store(x, argv[i].a_w.w_long);
        return;
    }
    t_atom_long room = x->box.maxlistsize - m.count;
    t_atom* add = x->added.atoms;
    t_atom_long k = 0;
    table_clear(x);
    for (long i = 0; i < argc && k < room; i++) {
        if (argv[i].a_type != A_LONG)
            continue;
        t_atom_long v = argv[i].a_w.w_long;
        if (!contains(x, v) && table_insert(x, v))
            add[k++] = argv[i];
    }
    if (k == 0)
        return;
    std::sort(add, add + k, [](const t_atom& a, const t_atom& b) { return value(a) < value(b); });
    // merged from the back, in place
    t_atom_long i = m.count - 1, j = k - 1, o = m.count + k - 1;
    while (j >= 0) {
        if (i >= 0 && value(m.atoms[i]) > value(add[j]))
            m.atoms[o--] = m.atoms[i--];
        else
            m.atoms[o--] = add[j--];
    }
    m.count += k;
}

// Deletes the integer members of argv: each found member is marked, and the
// set closes up once.
void remove_all(t_qpouch* x, long argc, const t_atom* argv)
{
    lw::Buffer& m = x->members;
    bool any = false;
    for (long i = 0; i < argc; i++) {
        if (argv[i].a_type != A_LONG)
            continue;
        t_atom_long p = lower(x, argv[i].a_w.w_long);
        if (p < m.count && m.atoms[p].a_type == A_LONG && value(m.atoms[p]) == argv[i].a_w.w_long) {
            m.atoms[p].a_type = A_NOTHING; // marked; found by value no longer
            any = true;
        }
    }
    if (!any)
        return;
    t_atom_long o = 0;
    for (t_atom_long i = 0; i < m.count; i++)
        if (m.atoms[i].a_type == A_LONG)
            m.atoms[o++] = m.atoms[i];
    for (t_atom_long i = o; i < m.count; i++)
        m.atoms[i] = lw::along(0);
    m.count = o;
}

void in_int(t_qpouch* x, t_atom_long n)
{
    if (lw::inlet(x))
        x->storeflag = n;
    else
        apply(x, n);
}

void in_float(t_qpouch* x, double f) { in_int(x, lw::trunc_long(f)); }

// At the right inlet only the first integer member sets the mode; the
// members after it are stored or deleted as at the left.
void in_list(t_qpouch* x, t_symbol*, long argc, t_atom* argv)
{
    long i = 0;
    if (lw::inlet(x)) {
        while (i < argc && argv[i].a_type != A_LONG)
            i++;
        if (i == argc)
            return;
        x->storeflag = argv[i++].a_w.w_long;
    }
    if (x->storeflag)
        store_all(x, argc - i, argv + i);
    else
        remove_all(x, argc - i, argv + i);
}

void bang(t_qpouch* x)
{
    if (x->members.count > 0)
        outlet_list(x->listoutlet, nullptr, x->members.count, x->members.atoms);
    else
        outlet_bang(x->emptyoutlet);
}

void clear(t_qpouch* x)
{
    lw::buffer_setall(x->members, x->box.maxlistsize, lw::along(0));
    x->members.count = 0;
}

bool create(t_qpouch* x, lw::Args& a)
{
    table_make(x, a.size);
    x->storeflag = 1;
    for (long i = 0; i < a.argc; i++)
        if (a.argv[i].a_type == A_LONG)
            store(x, a.argv[i].a_w.w_long);
    x->storeflag = 0;
    return true;
}

void destroy(t_qpouch* x) { table_free(x); }

void resized(t_qpouch* x, t_atom_long, t_atom_long newsize)
{
    table_free(x);
    table_make(x, newsize);
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qpouch> c("qpouch", "A sorted set of integers: values are stored or deleted, and bang reports them.");
    c.inlet("Data to store or delete", "Integers stored (store mode) or deleted (delete mode, the start).");
    c.inlet("1 to store 0 to delete", "Nonzero stores the values that arrive at the left, 0 deletes them.");
    c.outlet(&t_qpouch::listoutlet, "List");
    c.outlet(&t_qpouch::emptyoutlet, "bang when Qpouch empty");
    c.outlets_past_last();
    c.arg("values", "integers stored at creation (the object then deletes until told to store)");
    c.listsize();
    c.buffer(&t_qpouch::members, lw::along(0));
    c.buffer(&t_qpouch::added, lw::along(0));
    c.message("int", in_int, "Left: stores or deletes the value. Right: nonzero stores, 0 deletes.", lw::at_every_inlet);
    c.message("float", in_float, "As int, truncated toward zero.", lw::at_every_inlet);
    c.message("list", in_list,
              "Left: each integer member as an int (others ignored). Right: the first integer sets the mode, the "
              "rest are stored or deleted.",
              lw::at_every_inlet);
    c.message("bang", bang, "Sends the members as a list, or a bang from the right outlet when empty.", lw::at_every_inlet);
    c.message("clear", clear, "Empties the set.", lw::at_every_inlet);
    c.create(create);
    c.destroy(destroy);
    c.resized(resized);
    return c.finish();
}
