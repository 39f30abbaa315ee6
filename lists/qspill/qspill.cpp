// qspill: the members of a stored list, one per bang, with a bang on the
// right when the list is done.
#include "../gather.h"
#include "message.h"

namespace {

// The stored list, a read position and two flags decide whether a bang sends a member, only the
// end bang, or the end bang followed by the first member.
struct t_qspill {
    lw::Box box;
    lw::Buffer stored;
    // Set directly by set and access, so it can lie outside the list; bang treats that as the end.
    t_atom_long position; // the member the next bang sends
    bool cycling;         // made with a list: the end bang comes with the first member again
    // Nonzero keeps the position past the end, so later bangs send only the end bang.
    t_atom_long once;
    void* members;
    void* done;
};

// A position outside the list (past its end, or negative) is its end.
void bang(t_qspill* x)
{
    const lw::Buffer& s = x->stored;
    // Example, not cycling, list a b: bangs send a, then b, then the end bang alone with the
    // position back at 0, then a again.
    if (x->position < 0 || x->position >= s.count) {
        if (!x->once)
            x->position = 0;
        outlet_bang(x->done);
        // Cycling goes straight on to the first member, except with once set or an empty list,
        // where there is no member to read.
        if (!x->cycling || x->once || s.count == 0)
            return;
    }
    t_atom a = s.atoms[x->position++];
    lw::out_atom(x->members, a);
}

void store(t_qspill* x, long argc, const t_atom* argv)
{
    lw::buffer_copy(x->stored, x->box.maxlistsize, argc, argv);
}

// At the left the new list starts at once, unless the object cycles.
void restart(t_qspill* x)
{
    // A cycling object waits for a bang after a new list; an empty list sends nothing.
    x->position = 0;
    if (!x->cycling && x->stored.count > 0)
        bang(x);
}

// A number becomes a one-member list; at the left it goes out at once whether or not the object
// cycles.
void one(t_qspill* x, const t_atom& a)
{
    store(x, 1, &a);
    x->position = 0;
    if (lw::inlet(x) == 0)
        bang(x);
}

void in_int(t_qspill* x, t_atom_long n) { one(x, lw::along(n)); }
void in_float(t_qspill* x, double f) { one(x, lw::afloat(f)); }

void in_list(t_qspill* x, t_symbol*, long argc, t_atom* argv)
{
    store(x, argc, argv);
    if (lw::inlet(x) == 0)
        restart(x);
}

void in_anything(t_qspill* x, t_symbol* s, long argc, t_atom* argv)
{
    // message_copy puts the selector first and returns the count, which becomes the list length.
    x->stored.count = lw::message_copy(x->stored.atoms, x->box.maxlistsize, s, argc, argv);
    if (lw::inlet(x) == 0)
        restart(x);
}

// A bare once means 1; once 0 lets the list start over after the end again.
void once(t_qspill* x, t_symbol*, long argc, t_atom* argv) { x->once = argc > 0 ? atom_getlong(argv) : 1; }

void set(t_qspill* x, t_symbol*, long argc, t_atom* argv)
{
    // Without an argument the position is unchanged; any value is taken, and one outside the list
    // reads as the end at the next bang.
    if (argc > 0)
        x->position = atom_getlong(argv);
}

void access(t_qspill* x, t_symbol* s, long argc, t_atom* argv)
{
    set(x, s, argc, argv);
    // Positions count from 0, so access 2 sends the third member.
    bang(x);
}

bool create(t_qspill* x, lw::Args& a)
{
    // Any creation argument makes the object cycle; without one the stored list starts empty.
    x->cycling = a.argc > 0;
    if (!x->cycling)
        x->stored.count = 0;
    return true;
}

void assist(t_qspill* x, void* b, long kind, long index, char* s)
{
    // Only the right outlet's text depends on cycling; everything else goes to box_assist.
    if (kind == ASSIST_OUTLET && index == 1)
        lw::assist_copy(s, x->cycling ? "bang with last item" : "bang when finished");
    else
        lw::box_assist(x, b, kind, index, s);
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qspill> c("qspill", "Sends the members of a stored list one per bang.");
    c.inlet("Bang to qspill", "bang sends the next member; a number, list or message here becomes the list.");
    c.inlet("Input list without output", "A number, list or message becomes the list; nothing is sent.");
    c.outlet(&t_qspill::members, "Members of list", lw::OutletKind::Any, "One member per bang, by its type.");
    c.outlet(&t_qspill::done, "bang when finished", lw::OutletKind::Bang,
             "bang at the end of the list (\"bang with last item\" when made with a list: the first member "
             "follows).");
    c.arg("list", "the list; made with one, qspill cycles");
    c.listsize();
    c.buffer(&t_qspill::stored, lw::along(0), true);
    c.inputs(in_int, in_float, in_list, "Becomes the list; at the left a number is sent at once, a list's first "
                                        "member unless qspill cycles.");
    c.message("anything", in_anything, "Becomes the list, its selector first.", lw::at_every_inlet);
    c.message("symbol", in_list, "Becomes a list of the one symbol.", lw::at_every_inlet);
    c.message("bang", bang, "Sends the member at the position and moves on.", lw::at_every_inlet);
    c.message("once", once, "Nonzero (or nothing): after the end every bang only sends the end bang.",
              lw::at_every_inlet);
    c.message("set", set, "The position of the next member; nothing is sent.", lw::at_every_inlet);
    c.message("access", access, "The position, then as bang.", lw::at_every_inlet);
    c.message("get", access, "The position, then as bang.", lw::at_every_inlet);
    c.create(create);
    c.assist(assist);
    return c.finish();
}
