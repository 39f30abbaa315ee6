// qidentical: 1 when an incoming message is identical to the stored one,
// else 0.
#include "../probe.h"

namespace {

struct t_qidentical {
    lw::Box box;
    lw::Buffer stored;
    lw::Buffer last;
    // A null storedsel means the stored value is a plain list or number, not a message.
    t_symbol* storedsel; // null: none
    t_symbol* lastsel;
    t_atom_long lastwasmessage;
    // Stays 0 until the first left input, so a "bang" before then does nothing at either inlet.
    t_atom_long hasinput; // a left input has arrived, so "bang" has something to repeat
    void* outlet;
};

// A message keeps its selector apart; its arguments count with it against
// the size.
t_atom_long arg_room(t_qidentical* x) { return x->box.maxlistsize > 0 ? x->box.maxlistsize - 1 : 0; }

// Lists are compared without the stored selector, messages with it.
void compare(t_qidentical* x, t_symbol* sel, t_atom_long n, const t_atom* argv)
{
    // A null sel skips the selector test. A list whose members equal a stored message's arguments
    // therefore gives 1, as the inlet's doc says.
    bool same = (!sel || sel == x->storedsel) && search::same_list(x->stored, n, argv);
    outlet_int(x->outlet, same ? 1 : 0);
}

void remember(t_qidentical* x, t_symbol* sel, long argc, const t_atom* argv)
{
    // A message's arguments are limited to one less than maxlistsize. For example, with
    // maxlistsize 8 at most 7 arguments are kept.
    lw::buffer_copy(x->last, sel ? arg_room(x) : x->box.maxlistsize, argc, argv);
    x->lastsel = sel;
    x->lastwasmessage = sel ? 1 : 0;
    x->hasinput = 1;
}

void value(t_qidentical* x, const t_atom& a)
{
    remember(x, nullptr, 1, &a);
    compare(x, nullptr, 1, &a);
}

void in_int(t_qidentical* x, t_atom_long n) { value(x, lw::along(n)); }
void in_float(t_qidentical* x, double f) { value(x, lw::afloat(f)); }

void in_list(t_qidentical* x, t_symbol*, long argc, t_atom* argv)
{
    remember(x, nullptr, argc, argv);
    // The comparison uses the kept copy, so a list longer than maxlistsize is compared only as far
    // as it was cut.
    compare(x, nullptr, x->last.count, x->last.atoms);
}

void in_anything(t_qidentical* x, t_symbol* s, long argc, t_atom* argv)
{
    // At the right inlet a message replaces both the stored selector and the stored arguments, and
    // nothing is sent.
    if (lw::inlet(x)) {
        x->storedsel = s;
        lw::buffer_copy(x->stored, arg_room(x), argc, argv);
        return;
    }
    remember(x, s, argc, argv);
    compare(x, s, x->last.count, x->last.atoms);
}

void bang(t_qidentical* x)
{
    if (!x->hasinput)
        return;
    if (lw::inlet(x) == 0) {
        // A left "bang" repeats the last input, with its selector only if that input was a
        // message.
        compare(x, x->lastwasmessage ? x->lastsel : nullptr, x->last.count, x->last.atoms);
        return;
    }
    // A right "bang" copies the last input into the stored list. After a list or number, storedsel
    // keeps whatever it held before.
    lw::buffer_copy(x->stored, x->box.maxlistsize, x->last.count, x->last.atoms);
    if (x->lastwasmessage)
        x->storedsel = x->lastsel;
}


bool create(t_qidentical* x, lw::Args& a)
{
    x->storedsel = nullptr;
    x->lastsel = nullptr;
    x->lastwasmessage = 0;
    x->hasinput = 0;
    if (a.argc == 0) {
        // With no arguments, a single A_NOTHING atom is stored, which the argument doc says no
        // input equals.
        t_atom none = lw::anothing();
        lw::buffer_copy(x->stored, a.size, 1, &none);
    } else if (a.argv[0].a_type == A_SYM) {
        x->storedsel = atom_getsym(&a.argv[0]);
        lw::buffer_copy(x->stored, arg_room(x), a.argc - 1, a.argv + 1);
    } else
        lw::buffer_copy(x->stored, a.size, a.argc, a.argv);
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qidentical> c("qidentical", "Sends 1 when an incoming message is identical to the stored one, else 0.");
    probe::Family<t_qidentical> f(c, &t_qidentical::stored, lw::along(0));
    f.probe_inlet("Message to compare", "A number, list or message compared with the stored one.");
    f.store_inlet("Store any thing to compare", "The number, list or message compared against.");
    c.outlet(&t_qidentical::outlet, "1 if same, 0 if not");
    c.arg("message", "the stored message or list; none stores nothing that any input equals");
    c.listsize();
    f.last(&t_qidentical::last);
    c.create(create);
    f.inputs(in_int, in_float, in_list, "Compares the number or list (a list ignores the stored selector).");
    c.message("anything", in_anything, "Compares the message, selector included; at the right inlet, stores it.",
              lw::at_every_inlet);
    c.message("bang", bang, "Compares the last input again; at the right inlet, stores the last input.",
              lw::at_every_inlet);
    f.clear("Sets every stored member to 0.");
    return c.finish();
}
