// qweave: an incoming list interleaved with a stored list, in groups of a
// members of the one and b of the other.
#include "../gather.h"
#include "message.h"

#include <cstring>
#include <initializer_list>

namespace {

struct t_qweave {
    lw::Box box;
    lw::Buffer stored; // B
    lw::Buffer out;    // the last result
    t_atom_long agroup, bgroup; // 1 to 15
    t_atom_long useall;
    void* outlet;
};

// The low four bits of a number or character code; 0 becomes 1.
t_atom_long group(t_atom_long v) { return (v & 15) ? (v & 15) : 1; }

void send(t_qweave* x) { lw::out_message(x->outlet, x->out.count, x->out.atoms); }

// Groups of A then groups of B (a one-member B repeated), until A ends or
// the result is full; with use-all the rest of a longer B follows. A is the
// atoms, led by `head` when there is one (a message's selector).
void weave(t_qweave* x, const t_atom* head, long argc, const t_atom* argv)
{
    const t_atom* b = x->stored.atoms;
    t_atom_long m = x->stored.count, room = x->box.maxlistsize;
    t_atom* out = x->out.atoms;
    long lead = head ? 1 : 0, n = argc + lead;
    t_atom_long k = 0, bi = 0;
    long ai = 0;
    while (ai < n && k < room) {
        for (t_atom_long j = 0; j < x->agroup && ai < n && k < room; j++, ai++)
            out[k++] = ai < lead ? *head : argv[ai - lead];
        for (t_atom_long j = 0; j < x->bgroup && k < room && (m == 1 || bi < m); j++)
            out[k++] = m == 1 ? b[0] : b[bi++];
    }
    if (x->useall && m > 1)
        while (bi < m && k < room)
            out[k++] = b[bi++];
    x->out.count = k;
    send(x);
}

void stored_one(t_qweave* x, long, const t_atom& a)
{
    lw::buffer_setall(x->stored, x->box.maxlistsize, lw::along(atom_getlong(&a)));
}

void stored_list(t_qweave* x, long, long argc, t_atom* argv)
{
    lw::buffer_setlist(x->stored, x->box.maxlistsize, lw::along(0), argc, argv);
}

// v before every member of B; the groups play no part.
void in_int(t_qweave* x, t_atom_long v)
{
    t_atom_long k = 0, room = x->box.maxlistsize;
    for (t_atom_long i = 0; i < x->stored.count && k < room; i++) {
        atom_setlong(&x->out.atoms[k++], v);
        if (k < room)
            x->out.atoms[k++] = x->stored.atoms[i];
    }
    x->out.count = k;
    send(x);
}

void in_float(t_qweave* x, double f) { in_int(x, lw::trunc_long(f)); }

void in_list(t_qweave* x, t_symbol*, long argc, t_atom* argv) { weave(x, nullptr, argc, argv); }

// A message is a list whose first member is its selector.
void in_anything(t_qweave* x, t_symbol* s, long argc, t_atom* argv)
{
    if (lw::inlet(x) != 0) {
        x->stored.count = lw::message_copy(x->stored.atoms, x->box.maxlistsize, s, argc, argv);
        return;
    }
    t_atom sel = lw::asym(s);
    weave(x, &sel, argc, argv);
}

void interleaf(t_qweave* x, t_atom_long a, t_atom_long b)
{
    x->agroup = group(a);
    x->bgroup = group(b);
}

void useall(t_qweave* x, t_atom_long n) { x->useall = n; }

void clear(t_qweave* x)
{
    lw::buffer_setall(x->stored, x->box.maxlistsize, lw::along(0));
    x->stored.count = 0;
}

// A first argument that is a symbol is the pattern (the codes of its first
// and third characters give the groups); otherwise qweave3 .. qweave9 take
// groups of 2 .. 8 from A.
bool create(t_qweave* x, lw::Args& a)
{
    x->agroup = x->bgroup = 1;
    long first = 0;
    if (a.argc > 0 && a.argv[0].a_type == A_SYM) {
        const unsigned char* p = (const unsigned char*)atom_getsym(&a.argv[0])->s_name;
        x->agroup = group(p[0]);
        x->bgroup = group(p[0] && p[1] ? p[2] : 0);
        first = 1;
    } else if (a.name) {
        const char* n = a.name->s_name;
        if (std::strncmp(n, "qweave", 6) == 0 && n[6] >= '3' && n[6] <= '9' && !n[7])
            x->agroup = n[6] - '1';
    }
    lw::buffer_setargs(x->stored, a.size, lw::along(0), a.argc - first, a.argv + first);
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qweave> c("qweave", "Interleaves an incoming list with a stored list, in groups of each.");
    c.inlet("List to merge (first of pairs)", "List A: sent interleaved with B; an int is sent before every member "
                                              "of B.");
    c.call_inlet("List to merge (second of pairs)", stored_one, stored_list,
                 "List B, stored (a number becomes a one-member B of that int).");
    c.outlet(&t_qweave::outlet, "Merged Lists (A1 B1 A2 etc)");
    c.arg("pattern", "a symbol: its first and third characters give the group sizes (2x1: 2 of A, 1 of B)");
    c.arg("B", "the stored list; none is the single int 0");
    c.listsize(lw::kLargeListSize);
    c.buffer(&t_qweave::out, lw::along(0));
    c.buffer(&t_qweave::stored, lw::along(0));
    c.inputs(in_int, in_float, in_list, "Interleaves the list with B; an int goes before every member of B.");
    c.message("anything", in_anything, "Interleaves the message (its selector first) with B; at the right "
                                       "inlet it becomes B.",
              lw::at_every_inlet);
    c.message("interleaf", interleaf, "The group sizes of A and B (low four bits; 0 is 1).",
              lw::optional_at_every_inlet);
    c.message("useall", useall, "Nonzero appends the members of B left over when A ends.",
              lw::optional_at_every_inlet);
    c.message("bang", send, "Sends the last result again.", lw::at_every_inlet);
    c.message("clear", clear, "Empties B.", lw::at_every_inlet);
    for (const char* alias : {"qweave3", "qweave4", "qweave5", "qweave6", "qweave7", "qweave8", "qweave9"})
        c.alias(alias);
    c.finder("Lists", "Qweave");
    c.create(create);
    return c.finish();
}
