// Membership by atom identity for the filtering objects: a hash table keyed
// by type tag and 4-byte value, made at creation and resized only by the
// list-size setter, so that filtering a list or counting its repeats takes
// one pass instead of comparing every member with every other.
#pragma once

#include "object.h"
#include "message.h"
#include "readlist.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace membership {

// Type tag in bits 32..47, the value's 4 bytes below.
inline uint64_t identity(const t_atom& a)
{
    uint32_t v;
    std::memcpy(&v, &a.a_w, sizeof v);
    return (uint64_t)(uint16_t)a.a_type << 32 | v;
}

// Open addressing with linear probing. A slot holds the key in its low 48
// bits and the stamp of the pass that wrote it above: a new pass takes a new
// stamp, which empties the table without touching it. A pass uses only as
// many slots as its keys need, so that a few keys stay in the cache.
struct Table {
    uint64_t* slots;
    uint32_t* counts; // per slot, where the object counts occurrences
    uint32_t cap;     // slots made
    uint32_t used;    // slots this pass uses
    uint64_t stamp;
};

constexpr uint64_t kLastStamp = (1ull << 16) - 1;

// At most `size` keys at a time: at least a third of the slots stay empty.
inline uint32_t capacity(t_atom_long size) { return (uint32_t)((size > 0 ? size + size / 2 : 0) + 1); }

inline void table_clear(Table& t)
{
    std::memset(t.slots, 0, (size_t)t.cap * sizeof *t.slots);
    t.stamp = 1;
    t.used = 1;
}

inline void table_new(Table& t, t_atom_long size, bool counts)
{
    t.cap = capacity(size);
    t.slots = (uint64_t*)sysmem_newptr((t_ptr_size)t.cap * sizeof *t.slots);
    t.counts = counts ? (uint32_t*)sysmem_newptr((t_ptr_size)t.cap * sizeof *t.counts) : nullptr;
    table_clear(t);
}

// The setter's part: the contents are dropped, the object fills it again.
inline void table_resize(Table& t, t_atom_long size)
{
    t.cap = capacity(size);
    t.slots = (uint64_t*)sysmem_resizeptr(t.slots, (t_ptr_size)t.cap * sizeof *t.slots);
    if (t.counts)
        t.counts = (uint32_t*)sysmem_resizeptr(t.counts, (t_ptr_size)t.cap * sizeof *t.counts);
    table_clear(t);
}

inline void table_free(Table& t)
{
    if (t.slots)
        sysmem_freeptr(t.slots);
    if (t.counts)
        sysmem_freeptr(t.counts);
    t.slots = nullptr;
    t.counts = nullptr;
}

// Empties the table for a pass of at most n keys (no more than the size it
// was made for); the slots are wiped only when the stamps run out.
inline void table_reset(Table& t, t_atom_long n)
{
    if (++t.stamp > kLastStamp)
        table_clear(t);
    uint32_t want = capacity(n);
    t.used = want < t.cap ? want : t.cap;
}

inline uint32_t home(const Table& t, uint64_t key)
{
    uint64_t h = key * 0x9E3779B97F4A7C15ull;
    return (uint32_t)(((h >> 32) * t.used) >> 32);
}

// The slot of `key`: its own, or the empty one where it belongs.
inline uint32_t table_find(const Table& t, uint64_t key, bool* present)
{
    uint32_t i = home(t, key);
    uint64_t want = t.stamp << 48 | key;
    for (;;) {
        uint64_t s = t.slots[i];
        if (s == want) {
            *present = true;
            return i;
        }
        if (s >> 48 != t.stamp) {
            *present = false;
            return i;
        }
        if (++i == t.used)
            i = 0;
    }
}

inline bool table_has(const Table& t, uint64_t key)
{
    bool present;
    table_find(t, key, &present);
    return present;
}

// Puts the key in (at most the n of table_reset distinct keys per pass);
// true when it was not in yet. Counts are left alone: see table_count.
inline bool table_add(Table& t, uint64_t key)
{
    bool present;
    uint32_t i = table_find(t, key, &present);
    if (!present)
        t.slots[i] = t.stamp << 48 | key;
    return !present;
}

// How often the key was counted before in this pass; counts it once more.
// A pass either counts or adds, never both.
inline uint32_t table_count(Table& t, uint64_t key)
{
    bool present;
    uint32_t i = table_find(t, key, &present);
    if (!present) {
        t.slots[i] = t.stamp << 48 | key;
        t.counts[i] = 0;
    }
    return t.counts[i]++;
}

// --- the keys of the filters ---------------------------------------------------

// Keys are floats and symbols. A number matches a float key by value: an
// int one exactly equal to it (beyond 2^24 not every int is a float), -0 as
// 0, and NaN, equal to nothing, never. A symbol matches the same symbol.
// False: the atom can match nothing.
inline bool value_key(const t_atom& a, uint64_t* key)
{
    t_atom f;
    switch (a.a_type) {
    case A_LONG:
        f = lw::afloat((float)a.a_w.w_long);
        if ((double)f.a_w.w_float != (double)a.a_w.w_long)
            return false;
        break;
    case A_FLOAT:
        if (a.a_w.w_float != a.a_w.w_float)
            return false;
        f = lw::afloat(a.a_w.w_float == 0 ? 0.0f : a.a_w.w_float);
        break;
    case A_SYM:
        f = a;
        break;
    default:
        return false;
    }
    *key = identity(f);
    return true;
}

// Keys taken from the key list: the table is made again from its members.
inline void keys_index(Table& t, const lw::Buffer& keys)
{
    table_reset(t, keys.count);
    uint64_t k;
    for (t_atom_long i = 0; i < keys.count; i++)
        if (value_key(keys.atoms[i], &k))
            table_add(t, k);
}

inline bool keys_match(const Table& t, const t_atom& a)
{
    uint64_t k;
    return value_key(a, &k) && table_has(t, k);
}

// A single int at the hot inlet matches a key whose value truncated toward
// zero is that int (3 matches 3.7): one pass over the keys.
inline bool keys_match_truncated(const lw::Buffer& keys, t_atom_long n)
{
    for (t_atom_long i = 0; i < keys.count; i++) {
        const t_atom& k = keys.atoms[i];
        if (lw::isnum(k) && std::trunc(atom_getfloat(&k)) == (double)n)
            return true;
    }
    return false;
}

// --- qreject and qallow -------------------------------------------------------------

// The record of qreject and qallow.
struct Filter {
    lw::Box box;
    lw::Buffer keys; // numbers kept as floats
    lw::Buffer out;  // the last result
    Table table;     // of the keys
    void* left;
    void* right;
    void* sent; // the outlet the last result went out of
};

// The key list as it now stands in `keys`, ints turned into floats, indexed.
inline void keys_stored(Filter* x)
{
    for (t_atom_long i = 0; i < x->keys.count; i++)
        if (x->keys.atoms[i].a_type == A_LONG)
            x->keys.atoms[i] = lw::afloat((float)x->keys.atoms[i].a_w.w_long);
    keys_index(x->table, x->keys);
}

inline void keys_set(Filter* x, long argc, const t_atom* argv)
{
    lw::buffer_copy(x->keys, x->box.maxlistsize, argc, argv);
    keys_stored(x);
}

inline void keys_set_message(Filter* x, t_symbol* s, long argc, const t_atom* argv)
{
    x->keys.count = lw::message_copy(x->keys.atoms, x->box.maxlistsize, s, argc, argv);
    keys_stored(x);
}

inline void keys_clear(Filter* x)
{
    x->keys.count = 0;
    keys_index(x->table, x->keys);
}

// The setter cut the key list and the result: the table is made anew.
inline void keys_resized(Filter* x, t_atom_long, t_atom_long newsize)
{
    table_resize(x->table, newsize);
    keys_index(x->table, x->keys);
}

inline bool keys_create(Filter* x, lw::Args& a)
{
    table_new(x->table, a.size, false);
    keys_set(x, a.argc, a.argv);
    return true;
}

inline void keys_destroy(Filter* x)
{
    table_free(x->table);
}

// The members of a list, or of a message read as its selector `head` then
// its arguments (at most maxlistsize in all), that match a key (`matching`)
// or match none, copied in order into the result; returns how many.
inline t_atom_long keys_filter(Filter* x, const t_atom* head, long argc, const t_atom* argv, bool matching)
{
    t_atom_long room = x->box.maxlistsize, k = 0;
    if (head && room > 0) {
        room--;
        if (keys_match(x->table, *head) == matching)
            x->out.atoms[k++] = *head;
    }
    t_atom_long n = lw::fit(argc, room);
    for (t_atom_long i = 0; i < n; i++)
        if (keys_match(x->table, argv[i]) == matching)
            x->out.atoms[k++] = argv[i];
    return k;
}

// The result now in `out` leaves by `outlet` and is remembered for "bang";
// `message`: led by a symbol, it goes out as a message.
inline void keys_send(Filter* x, void* outlet, t_atom_long n, bool message)
{
    x->out.count = n;
    x->sent = outlet;
    if (message)
        lw::out_message(outlet, n, x->out.atoms);
    else
        lw::out_single_or_list(outlet, n, x->out.atoms);
}

// Sends the whole input (a list, or a message from its selector `head` on)
// as the result.
inline void keys_send_input(Filter* x, void* outlet, const t_atom* head, long argc, const t_atom* argv, bool message)
{
    t_atom_long n = head ? lw::message_copy(x->out.atoms, x->box.maxlistsize, atom_getsym(head), argc, argv)
                         : lw::buffer_copy(x->out, x->box.maxlistsize, argc, argv);
    keys_send(x, outlet, n, message);
}

// A single number: out of `hit` when it matches a key, `miss` otherwise. An
// int matches a key it is the truncation of.
inline void keys_number(Filter* x, const t_atom& a, void* hit, void* miss, bool message)
{
    bool m = a.a_type == A_LONG ? keys_match_truncated(x->keys, a.a_w.w_long) : keys_match(x->table, a);
    if (x->box.maxlistsize < 1) {
        keys_send(x, m ? hit : miss, 0, message);
        return;
    }
    x->out.atoms[0] = a;
    keys_send(x, m ? hit : miss, 1, message);
}

inline void keys_repeat(Filter* x, bool message)
{
    if (x->sent)
        keys_send(x, x->sent, x->out.count, message);
}

// The two filters' handlers. qallow (`Allow`) sends what matches a key and
// several members always as a list; when nothing matches, the whole input,
// a message selector first. qreject sends what matches no key, led by a
// symbol as a message; when nothing is left, the input, a message's
// arguments alone.
template <bool Allow>
struct Filtering {
    static constexpr bool message = !Allow;

    static void number(Filter* x, const t_atom& a)
    {
        if (lw::inlet(x))
            keys_set(x, 1, &a);
        else if (Allow)
            keys_number(x, a, x->left, x->right, message);
        else
            keys_number(x, a, x->right, x->left, message);
    }
    static void in_int(Filter* x, t_atom_long n) { number(x, lw::along(n)); }
    static void in_float(Filter* x, double f) { number(x, lw::afloat(f)); }

    static void filter(Filter* x, const t_atom* head, long argc, t_atom* argv)
    {
        t_atom_long k = keys_filter(x, head, argc, argv, Allow);
        if (k > 0)
            keys_send(x, x->left, k, message);
        else
            keys_send_input(x, x->right, Allow ? head : nullptr, argc, argv, message);
    }
    // An empty list sends nothing and leaves no result.
    static void in_list(Filter* x, t_symbol*, long argc, t_atom* argv)
    {
        if (lw::inlet(x))
            keys_set(x, argc, argv);
        else if (argc <= 0)
            keys_send(x, nullptr, 0, message);
        else
            filter(x, nullptr, argc, argv);
    }
    static void in_anything(Filter* x, t_symbol* s, long argc, t_atom* argv)
    {
        t_atom head = lw::asym(s);
        if (lw::inlet(x))
            keys_set_message(x, s, argc, argv);
        else
            filter(x, &head, argc, argv);
    }
    static void bang(Filter* x) { keys_repeat(x, message); }
    static void clear(Filter* x) { keys_clear(x); }

    // Everything but the texts that name the object's own sense.
    static void declare(lw::Class<Filter>& c, const char* lists, const char* anything, const char* clears)
    {
        c.listsize();
        c.buffer(&Filter::keys, lw::afloat(0));
        c.buffer(&Filter::out, lw::along(0));
        c.message("int", in_int, lists, lw::at_every_inlet);
        c.message("float", in_float, lists, lw::at_every_inlet);
        c.message("list", in_list, lists, lw::at_every_inlet);
        c.message("anything", in_anything, anything, lw::at_every_inlet);
        c.message("bang", bang, "Sends the last result again, out of the same outlet.", lw::at_every_inlet);
        c.message("clear", clear, clears, lw::at_every_inlet);
        c.create(keys_create);
        c.destroy(keys_destroy);
        c.resized(keys_resized);
    }
};

} // namespace membership
