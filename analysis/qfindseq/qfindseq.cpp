// qfindseq: the first position at which a sub-list occurs in the stored list,
// symbols matching anything; input that is not found is passed on.
#include "../probe.h"

namespace {

struct t_qfindseq {
    lw::Box box;
    lw::Buffer stored;
    lw::Buffer out; // the last input that was not found
    lw::Buffer table; // scratch of the search
    lw::Buffer marks;
    t_atom_long nowrap;
    void* position; // left
    void* notfound; // right
};

// Symbols on either side match anything; numbers need the same type.
bool loose(const t_atom& t, const t_atom& s)
{
    if (t.a_type == A_SYM || s.a_type == A_SYM)
        return true;
    if (t.a_type != s.a_type)
        return false;
    if (t.a_type == A_FLOAT)
        return t.a_w.w_float == s.a_w.w_float;
    return t.a_w.w_long == s.a_w.w_long;
}

// A single value is searched strictly: only a stored atom of its own type and
// value counts.
bool strict(const t_atom& t, const t_atom& s)
{
    if (t.a_type != s.a_type)
        return false;
    if (t.a_type == A_FLOAT)
        return t.a_w.w_float == s.a_w.w_float;
    return t.a_w.w_long == s.a_w.w_long;
}

template <class Match> bool find(t_qfindseq* x, const search::Seq& s, bool wrap, Match match)
{
    bool hit = false;
    search::search(x->stored.atoms, x->stored.count, s, wrap, match, [x, &hit](t_atom_long p) {
        outlet_int(x->position, p);
        hit = true;
        return false;
    });
    return hit;
}

// A list searched with symbols as wildcards. Wildcards in the sought list
// leave the search linear; a stored symbol matches whatever meets it, which
// the linear search cannot take, so such a stored list is read the plain way.
bool find_loose(t_qfindseq* x, const search::Seq& s)
{
    const lw::Buffer& b = x->stored;
    bool wrap = x->nowrap == 0;
    for (t_atom_long i = 0; i < b.count; i++)
        if (b.atoms[i].a_type == A_SYM)
            return find(x, s, wrap, loose);
    auto role = [](const t_atom& t) {
        if (t.a_type == A_SYM)
            return search::Role::Any;
        if (t.a_type == A_FLOAT && !(t.a_w.w_float == t.a_w.w_float))
            return search::Role::None;
        return search::Role::Key;
    };
    bool hit = false;
    auto eq = [](const t_atom& t, const t_atom& st) { return strict(t, st); };
    search::find_all(b.atoms, b.count, s, wrap, role, eq, search::Work{x->table.atoms, x->marks.atoms},
                     [x, &hit](t_atom_long p) {
                         outlet_int(x->position, p);
                         hit = true;
                         return false;
                     });
    return hit;
}

void pass_list(t_qfindseq* x, t_atom_long n, t_atom* argv)
{
    lw::buffer_copy(x->out, x->box.maxlistsize, n, argv);
    outlet_list(x->notfound, nullptr, n, argv);
}

void value(t_qfindseq* x, t_atom a)
{
    if (!find(x, search::Seq{&a, 1}, false, strict))
        pass_list(x, 1, &a);
}

void in_int(t_qfindseq* x, t_atom_long n) { value(x, lw::along(n)); }
void in_float(t_qfindseq* x, double f) { value(x, lw::afloat(f)); }

// The right inlet: a number is a one-member list; a list is followed by 0s.
void store_atom(t_qfindseq* x, long, const t_atom& a) { lw::buffer_copy(x->stored, x->box.maxlistsize, 1, &a); }
void store_list(t_qfindseq* x, long, long argc, t_atom* argv)
{
    lw::buffer_setlist(x->stored, x->box.maxlistsize, lw::along(0), argc, argv);
}

void in_list(t_qfindseq* x, t_symbol*, long argc, t_atom* argv)
{
    t_atom_long n = lw::fit(argc, x->box.maxlistsize);
    if (!find_loose(x, search::Seq{argv, n}))
        pass_list(x, n, argv);
}

void in_anything(t_qfindseq* x, t_symbol* s, long argc, t_atom* argv)
{
    t_atom_long size = x->box.maxlistsize;
    if (lw::inlet(x)) {
        lw::Buffer& b = x->stored;
        b.count = lw::message_copy(b.atoms, size, s, argc, argv);
        for (t_atom_long i = b.count; i < size; i++)
            b.atoms[i] = lw::along(0);
        return;
    }
    t_atom head = lw::asym(s);
    if (argc == 0) {
        if (find(x, search::Seq{&head, 1}, false, strict))
            return;
        lw::buffer_copy(x->out, size, 1, &head);
        outlet_anything(x->notfound, s, 0, nullptr);
        return;
    }
    search::Seq seq{argv, lw::fit(argc + 1, size), &head};
    if (find_loose(x, seq))
        return;
    x->out.count = lw::message_copy(x->out.atoms, size, s, argc, argv);
    outlet_list(x->notfound, nullptr, x->out.count, x->out.atoms);
}

void resend(t_qfindseq* x) { lw::out_single_or_list(x->notfound, x->out.count, x->out.atoms); }

void wrapon(t_qfindseq* x) { x->nowrap = 0; }
void wrapoff(t_qfindseq* x) { x->nowrap = 1; }

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qfindseq> c("qfindseq", "Finds the first position of a sub-list in a stored list, symbols matching "
                                         "anything; input that is not found is passed on.");
    probe::Family<t_qfindseq> f(c, &t_qfindseq::stored, lw::along(0), true);
    f.probe_inlet("List to look for.", "A value, list or message looked for: its first position goes out, or it "
                                       "goes on out of the right outlet.");
    f.store_with("List to search.", store_atom, store_list, "The list searched (int, float, list or message).");
    c.outlet(&t_qfindseq::position, "Position of  list", lw::OutletKind::Int);
    c.outlet(&t_qfindseq::notfound, "List if not found");
    c.arg("list", "the stored list; none is the single int 0");
    c.listsize();
    c.buffer(&t_qfindseq::out, lw::along(0));
    c.buffer(&t_qfindseq::table, lw::along(0));
    c.buffer(&t_qfindseq::marks, lw::along(0));
    f.inputs(in_int, in_float, in_list, "Looks for the value (its own type only) or the list (symbols match anything).");
    c.message("anything", in_anything, "Looks for the message, selector first; at the right inlet, stores it.",
              lw::at_every_inlet);
    f.bang(resend, "Sends the last input that was not found again.");
    f.clear("Sets every stored member to 0.");
    c.message("wrapon", wrapon, "Lets a match run off the end and on at the start.");
    c.message("wrapoff", wrapoff, "Turns wrap-around off.");
    return c.finish();
}
