// qconveyor: a shift register of fixed length; items pushed in at the front
// push the last ones off the end.
#include "object.h"
#include "message.h"
#include "readlist.h"

#include <utility>

namespace {

struct t_qconveyor {
    lw::Box box;
    lw::Buffer reg;   // the register, `length` items
    lw::Buffer next;  // the register being built
    lw::Buffer falls; // the items one message shifts off, in order
    t_atom_long length; // L
    t_atom shifted;     // the item last shifted off
    void* left;
    void* right;
};

constexpr t_atom_long kLength = 12;

t_atom_long bounded(const t_qconveyor* x, t_atom_long n)
{
    return n < 0 ? 0 : n < x->box.maxlistsize ? n : x->box.maxlistsize;
}

// One item sends itself alone (a symbol nothing); any other length a list.
void send(t_qconveyor* x)
{
    if (x->length == 1) {
        if (lw::isnum(x->reg.atoms[0]))
            lw::out_atom(x->left, x->reg.atoms[0]);
    } else
        outlet_list(x->left, nullptr, x->length, x->reg.atoms);
}

// n items pushed in one by one (a message: its selector first). The i-th
// push shifts off the register's item L-1-i while there is one, then the
// pushed item i-L; the register ends as the last pushes, newest first, then
// its old front. Worked out in one pass instead of L moves per item; with
// L = 0 every item falls straight through.
void push(t_qconveyor* x, const t_atom* head, long argc, const t_atom* argv)
{
    t_atom_long size = x->box.maxlistsize, L = x->length;
    readlist::Source in{head, argv, argc};
    t_atom_long n = in.fit(size);
    for (t_atom_long i = 0; i < n; i++)
        x->falls.atoms[i] = i < L ? x->reg.atoms[L - 1 - i] : in[i - L];
    for (t_atom_long j = 0; j < L; j++)
        x->next.atoms[j] = j < n ? in[n - 1 - j] : x->reg.atoms[j - n];
    std::swap(x->reg, x->next);
    x->falls.count = n;
    for (t_atom_long i = 0; i < x->falls.count && i < x->box.maxlistsize; i++) {
        x->shifted = x->falls.atoms[i];
        lw::out_atom(x->right, x->shifted);
    }
    send(x);
}

void zero(t_qconveyor* x) { lw::buffer_setall(x->reg, x->box.maxlistsize, lw::along(0)); }

void in_int(t_qconveyor* x, t_atom_long n)
{
    t_atom a = lw::along(n);
    if (lw::inlet(x)) {
        x->length = bounded(x, n);
        zero(x);
    } else
        push(x, nullptr, 1, &a);
}

void in_float(t_qconveyor* x, double f)
{
    t_atom a = lw::afloat(f);
    if (!lw::inlet(x))
        push(x, nullptr, 1, &a);
}

// At the right inlet a list or message becomes the register.
void store(t_qconveyor* x, const t_atom* head, long argc, const t_atom* argv)
{
    t_atom_long size = x->box.maxlistsize;
    x->length = head ? lw::message_copy(x->reg.atoms, size, atom_getsym(head), argc, argv)
                     : lw::buffer_copy(x->reg, size, argc, argv);
}

void in_list(t_qconveyor* x, t_symbol*, long argc, t_atom* argv)
{
    if (lw::inlet(x))
        store(x, nullptr, argc, argv);
    else
        push(x, nullptr, argc, argv);
}

void in_anything(t_qconveyor* x, t_symbol* s, long argc, t_atom* argv)
{
    t_atom head = lw::asym(s);
    if (lw::inlet(x))
        store(x, &head, argc, argv);
    else
        push(x, &head, argc, argv);
}

void bang(t_qconveyor* x) { send(x); }
void clear(t_qconveyor* x) { zero(x); }

bool create(t_qconveyor* x, lw::Args& a)
{
    x->shifted = lw::along(0);
    x->length = bounded(x, a.argc == 1 ? atom_getlong(&a.argv[0]) : kLength);
    if (a.argc >= 2)
        store(x, nullptr, a.argc, a.argv);
    return true;
}

void resized(t_qconveyor* x, t_atom_long, t_atom_long newsize)
{
    if (x->length > newsize)
        x->length = newsize;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qconveyor> c("qconveyor",
                             "A shift register of fixed length: items pushed in at the front push the last ones off the end.");
    c.inlet("insert at beginning of list", "A number, list or message pushed in, member by member.");
    c.inlet("list to store", "An int sets the length (all 0s); a list or message becomes the register.");
    c.outlet(&t_qconveyor::left, "list shifted to the right");
    c.outlet(&t_qconveyor::right, "items shifted off list");
    c.arg("L or list", "one: the length, of 0s (default 12); two or more: the register");
    c.listsize();
    c.buffer(&t_qconveyor::reg, lw::along(0));
    c.buffer(&t_qconveyor::next, lw::along(0));
    c.buffer(&t_qconveyor::falls, lw::along(0));
    c.message("int", in_int,
              "Left: pushed in; the item shifted off goes out on the right, then the register on the left. Right: "
              "the length, every item 0.",
              lw::at_every_inlet);
    c.message("float", in_float, "Left: pushed in. Right: ignored.", lw::at_every_inlet);
    c.message("list", in_list,
              "Left: each member pushed in turn, each item shifted off going out on the right; then the register. "
              "Right: the register, its length the number of members.",
              lw::at_every_inlet);
    c.message("anything", in_anything, "As list, with the selector as the first member.", lw::at_every_inlet);
    c.message("bang", bang, "Sends the register.", lw::at_every_inlet);
    c.message("clear", clear, "Every item becomes 0; the length stays.", lw::at_every_inlet);
    c.create(create);
    c.resized(resized);
    return c.finish();
}
