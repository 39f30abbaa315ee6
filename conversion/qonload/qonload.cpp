// qonload: sends its stored message when the patcher loads, when the box is
// double-clicked, or on bang; always later, from the main thread.
#include "object.h"

namespace {

constexpr long kMaxAtoms = 256;

struct t_qonload {
    lw::Box box;
    // Copies of the creation arguments, sent again on every trigger.
    t_atom message[kMaxAtoms];
    long count;
    void* outlet;
};

void send(t_qonload* x, t_symbol*, long, t_atom*)
{
    // The output depends on how many atoms are stored: none sends bang, one sends that atom alone,
    // and more send a list.
    if (x->count == 0)
        outlet_bang(x->outlet);
    else if (x->count == 1)
        lw::out_atom(x->outlet, x->message[0]);
    else
        outlet_list(x->outlet, nullptr, x->count, x->message);
}

// Nothing goes out directly: defer_low queues send for later on the main thread, so loadbang,
// dblclick, bang and int all output after the current message has finished.
void trigger(t_qonload* x) { defer_low(x, (method)send, nullptr, 0, nullptr); }
void in_int(t_qonload* x, t_atom_long) { trigger(x); }

bool create(t_qonload* x, lw::Args& a)
{
    // The count is held through lw::fit with kMaxAtoms, the size of the message array.
    x->count = lw::fit(a.argc, kMaxAtoms);
    for (long i = 0; i < x->count; i++)
        x->message[i] = a.argv[i];
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qonload> c("qonload", "Sends its stored message when the patcher loads, on double-click and on bang.");
    c.inlet("", "bang, an int, loadbang or dblclick send the message.");
    c.outlet(&t_qonload::outlet, "", lw::OutletKind::Any, "The stored message: bang without one, one atom alone, several as a list.");
    c.arg("message", "the stored message (at most 256 atoms)");
    c.message("loadbang", trigger, "Sent by the host when the patcher has loaded: sends the message.");
    c.message("dblclick", trigger, "Sent by the host when the box is double-clicked: sends the message.");
    c.message("bang", trigger, "Sends the message.");
    c.message("int", in_int, "Sends the message (the number is not used).");
    c.create(create);
    c.no_assist();
    c.no_inletinfo();
    return c.finish();
}
