// qlocate: every position of a target sub-list in the stored list, with a
// wildcard atom of the author's choosing; a target not found is passed on.
#include "../probe.h"

namespace {

struct t_qlocate {
    lw::Box box;
    lw::Buffer stored;
    lw::Buffer target;    // the last left input
    lw::Buffer positions; // int atoms from creation on
    lw::Buffer table;     // scratch of the search
    lw::Buffer marks;
    t_atom wildcard;      // type A_NOTHING: none
    t_atom_long nowrap;
    void* found;    // left
    void* notfound; // right
};

// The types are compared before this is called (by role and eq), so only a's type picks the field.
// Ints and symbols alike are compared by their w_long word.
bool same_value(const t_atom& a, const t_atom& b)
{
    if (a.a_type == A_FLOAT)
        return a.a_w.w_float == b.a_w.w_float;
    return a.a_w.w_long == b.a_w.w_long;
}

// Collects the positions and sends them; false when there are none.
bool locate(t_qlocate* x, const search::Seq& s, bool wrap)
{
    const t_atom w = x->wildcard;
    // When a wildcard is set, a target member of the wildcard's type and value matches any stored
    // member. A NaN float target member, which is not equal to itself, gets Role::None instead of
    // Key.
    auto role = [w](const t_atom& t) {
        if (w.a_type != A_NOTHING && t.a_type == w.a_type && same_value(t, w))
            return search::Role::Any;
        if (t.a_type == A_FLOAT && !(t.a_w.w_float == t.a_w.w_float))
            return search::Role::None;
        return search::Role::Key;
    };
    // A stored member matches only if it has the same type as the target member, so the int 1
    // never matches the float 1.0.
    auto eq = [](const t_atom& t, const t_atom& st) { return st.a_type == t.a_type && same_value(t, st); };
    t_atom* pos = x->positions.atoms;
    t_atom_long k = 0;
    search::find_all(x->stored.atoms, x->stored.count, s, wrap, role, eq,
                     search::Work{x->table.atoms, x->marks.atoms}, [pos, &k](t_atom_long p) {
                         pos[k++].a_w.w_long = p;
                         return true;
                     });
    // The count is set on every search, so after a miss positions is left empty.
    x->positions.count = k;
    if (k > 0)
        outlet_list(x->found, nullptr, k, pos);
    return k > 0;
}

void value(t_qlocate* x, t_atom a)
{
    // The value becomes the target so that "bang" can repeat it. A one-member target cannot run
    // past the end, so this search never wraps.
    lw::buffer_copy(x->target, x->box.maxlistsize, 1, &a);
    if (!locate(x, search::Seq{&a, 1}, false))
        outlet_list(x->notfound, nullptr, 1, &a);
}

void in_int(t_qlocate* x, t_atom_long n) { value(x, lw::along(n)); }
void in_float(t_qlocate* x, double f) { value(x, lw::afloat(f)); }

void in_list(t_qlocate* x, t_symbol*, long argc, t_atom* argv)
{
    lw::Buffer& b = x->target;
    lw::buffer_copy(b, x->box.maxlistsize, argc, argv);
    // A list target wraps unless "wrapoff" has been received.
    if (!locate(x, search::Seq{b.atoms, b.count}, x->nowrap == 0))
        outlet_list(x->notfound, nullptr, b.count, b.atoms);
}

void in_anything(t_qlocate* x, t_symbol* s, long argc, t_atom* argv)
{
    if (lw::inlet(x)) {
        // At the right inlet the stored list becomes the message, with its selector as the first
        // member, and nothing is sent.
        x->stored.count = lw::message_copy(x->stored.atoms, x->box.maxlistsize, s, argc, argv);
        return;
    }
    lw::Buffer& b = x->target;
    // The target keeps the selector as its first member. After a miss, the message is rebuilt from
    // s and the members after it; if nothing was kept, an empty list goes out instead.
    b.count = lw::message_copy(b.atoms, x->box.maxlistsize, s, argc, argv);
    if (locate(x, search::Seq{b.atoms, b.count}, x->nowrap == 0))
        return;
    if (b.count > 0)
        outlet_anything(x->notfound, s, b.count - 1, b.atoms + 1);
    else
        outlet_list(x->notfound, nullptr, 0, b.atoms);
}

// The last target again, never wrapping.
void again(t_qlocate* x)
{
    lw::Buffer& b = x->target;
    // The repeat never wraps, even when the last target was a list that was first searched with
    // wrap-around on.
    if (!locate(x, search::Seq{b.atoms, b.count}, false))
        outlet_list(x->notfound, nullptr, b.count, b.atoms);
}

// Only the first argument is used as the wildcard. With no arguments the wildcard becomes
// A_NOTHING, which role never matches.
void wildcard(t_qlocate* x, t_symbol*, long argc, t_atom* argv) { x->wildcard = argc > 0 ? argv[0] : lw::anothing(); }

void wrapon(t_qlocate* x) { x->nowrap = 0; }
void wrapoff(t_qlocate* x) { x->nowrap = 1; }

bool create(t_qlocate* x, lw::Args& a)
{
    lw::buffer_copy(x->stored, a.size, a.argc, a.argv);
    x->wildcard = lw::anothing();
    // Wrap-around starts on for list and message targets.
    x->nowrap = 0;
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qlocate> c("qlocate", "Finds every position of a target list in a stored list, with a wildcard "
                                       "of the author's choosing; a target not found is passed on.");
    probe::Family<t_qlocate> f(c, &t_qlocate::stored, lw::along(0));
    f.probe_inlet("Target to look for.", "A value, list or message to look for: its positions go out, or it "
                                         "goes on out of the right outlet.");
    f.store_inlet("List to search.", "The list searched (int, float, list or message).");
    c.outlet(&t_qlocate::found, "Positions of target list", lw::OutletKind::Int);
    c.outlet(&t_qlocate::notfound, "target if not found");
    c.arg("list", "the stored list");
    c.listsize();
    f.last(&t_qlocate::target);
    c.buffer(&t_qlocate::positions, lw::along(0));
    c.buffer(&t_qlocate::table, lw::along(0));
    c.buffer(&t_qlocate::marks, lw::along(0));
    c.create(create);
    f.inputs(in_int, in_float, in_list, "Looks for the value (never wrapping) or the list.");
    c.message("anything", in_anything, "Looks for the message (its selector first); at the right inlet, stores it.",
              lw::at_every_inlet);
    f.bang(again, "Looks for the last target again, never wrapping.");
    c.message("wildcard", wildcard, "The atom that matches any stored member; none turns the wildcard off.");
    f.clear("Sets every stored member to 0.");
    c.message("wrapon", wrapon, "Lets a match run off the end and on at the start.");
    c.message("wrapoff", wrapoff, "Turns wrap-around off.");
    return c.finish();
}
