// qseek: every position at which a value or a sub-list occurs in the stored
// list, then whether it was found at all.
#include "../search.h"

namespace {

// The stored list is what gets searched. The last input from either inlet is kept so that bang can
// repeat it or store it. The out and table buffers are refilled by every search.
struct t_qseek {
    lw::Box box;
    lw::Buffer stored;
    lw::Buffer out; // positions found; int atoms from creation on
    lw::Buffer last;
    lw::Buffer table; // scratch of the search
    t_atom_long wrap;
    void* found;     // left: 1 or 0
    void* positions; // right
};

// Every atom is a key, and atoms match only when identical. The callback writes each match
// position into the out buffer. Results leave right to left: the positions first, then 1 on the
// left. With no match, only 0 goes out, on the left.
void seek(t_qseek* x, const search::Seq& s)
{
    t_atom* pos = x->out.atoms;
    t_atom_long k = 0;
    auto key = [](const t_atom&) { return search::Role::Key; };
    search::find_all(x->stored.atoms, x->stored.count, s, x->wrap != 0, key, search::identical,
                     search::Work{x->table.atoms, nullptr}, [pos, &k](t_atom_long p) {
                         // Only the value is written; each atom's int type, set at creation, stays
                         // as it is.
                         pos[k++].a_w.w_long = p;
                         return true;
                     });
    x->out.count = k;
    if (k == 0) {
        outlet_int(x->found, 0);
        return;
    }
    // One match goes out as a plain int, and two or more go out as a list.
    if (k == 1)
        outlet_int(x->positions, pos[0].a_w.w_long);
    else
        outlet_list(x->positions, nullptr, k, pos);
    outlet_int(x->found, 1);
}

void seek_last(t_qseek* x) { seek(x, search::Seq{x->last.atoms, x->last.count}); }

void value(t_qseek* x, const t_atom& a)
{
    // The single atom becomes the last input, so a later bang looks for it again.
    lw::buffer_copy(x->last, x->box.maxlistsize, 1, &a);
    seek(x, search::Seq{&a, 1});
}

void in_int(t_qseek* x, t_atom_long n) { value(x, lw::along(n)); }
void in_float(t_qseek* x, double f) { value(x, lw::afloat(f)); }

void in_list(t_qseek* x, t_symbol*, long argc, t_atom* argv)
{
    lw::buffer_copy(x->last, x->box.maxlistsize, argc, argv);
    seek_last(x);
}

// A message is the last input at either inlet, so that "bang" can use it.
void in_anything(t_qseek* x, t_symbol* s, long argc, t_atom* argv)
{
    // The message is copied into last, selector first, whichever inlet it arrives at. At the right
    // inlet it also replaces the stored list, and no search is made.
    x->last.count = lw::message_copy(x->last.atoms, x->box.maxlistsize, s, argc, argv);
    if (lw::inlet(x))
        lw::buffer_copy(x->stored, x->box.maxlistsize, x->last.count, x->last.atoms);
    else
        seek_last(x);
}

// At the right inlet, bang turns the last input, from either inlet, into the stored list. At the
// left inlet it repeats the search.
void bang(t_qseek* x)
{
    if (lw::inlet(x))
        lw::buffer_copy(x->stored, x->box.maxlistsize, x->last.count, x->last.atoms);
    else
        seek_last(x);
}

void clear(t_qseek* x)
{
    // Every slot is reset to int 0 before the count drops to 0. The stored list is then empty,
    // unlike the creation default of the single int 0.
    lw::buffer_setall(x->stored, x->box.maxlistsize, lw::along(0));
    x->stored.count = 0;
}

// Any nonzero value turns wrap-around on.
void wrap(t_qseek* x, t_atom_long n) { x->wrap = n; }
void wrapon(t_qseek* x) { x->wrap = 1; }
void wrapoff(t_qseek* x) { x->wrap = 0; }

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qseek> c("qseek", "Finds every position at which a value or a sub-list occurs in a stored list.");
    c.inlet("data to look for.", "A value, list or message to look for: its positions go out, then 1, or 0 alone.");
    c.store_inlet("List to search.", &t_qseek::stored, false, "The list searched (int, float, list or message).");
    c.outlet(&t_qseek::found, "1 if found, 0 if not", lw::OutletKind::Int);
    c.outlet(&t_qseek::positions, "List of locations of data");
    c.arg("list", "the stored list; none is the single int 0");
    c.listsize();
    c.buffer(&t_qseek::out, lw::along(0));
    c.buffer(&t_qseek::stored, lw::along(0), true);
    c.buffer(&t_qseek::last, lw::along(0));
    c.buffer(&t_qseek::table, lw::along(0));
    c.inputs(in_int, in_float, in_list, "Looks for the value or the list.");
    c.message("anything", in_anything, "Looks for the message (its selector first); at the right inlet, stores it.",
              lw::at_every_inlet);
    c.message("bang", bang, "Looks again for the last input; at the right inlet, stores the last input.",
              lw::at_every_inlet);
    c.message("clear", clear, "Empties the stored list.", lw::at_every_inlet);
    c.message("wrap", wrap, "Nonzero lets a match run off the end and on at the start.", lw::optional);
    c.message("wrapon", wrapon, "Turns wrap-around on.");
    c.message("wrapoff", wrapoff, "Turns wrap-around off.");
    return c.finish();
}
