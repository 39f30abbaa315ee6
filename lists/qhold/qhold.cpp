// qhold: keeps one list (or message) and sends it on demand.
#include "../listshape.h"

namespace {

struct t_qhold {
    lw::Box box;
    lw::Buffer list;
    void* outlet;
};

// Sends the first list.count kept atoms through the one outlet.
void send(t_qhold* x) { lw::out_single_or_list(x->outlet, x->list.count, x->list.atoms); }

void store(t_qhold* x, long argc, const t_atom* argv) { lw::buffer_copy(x->list, x->box.maxlistsize, argc, argv); }

void store_message(t_qhold* x, t_symbol* s, long argc, const t_atom* argv)
{
    // message_copy's return value becomes the count, so a message replaces the whole kept list
    // rather than adding to it.
    x->list.count = lw::message_copy(x->list.atoms, x->box.maxlistsize, s, argc, argv);
}

void bang(t_qhold* x) { send(x); }

void get(t_qhold* x, t_atom_long i)
{
    // An index outside 0 .. count - 1 sends nothing. With count 3, both get 3 and get -1 are
    // ignored.
    if (i >= 0 && i < x->list.count)
        lw::out_atom(x->outlet, x->list.atoms[i]);
}

void set(t_qhold* x, t_symbol*, long argc, t_atom* argv)
{
    // the index must be a number; a symbol names no position
    if (argc < 1 || !lw::isnum(argv[0]))
        return;
    t_atom_long i = atom_getlong(&argv[0]);
    // Only an existing position changes, so set never grows the list. With count 2, set 1 7
    // replaces the second member, set 1 makes it int 0, and set 5 7 does nothing.
    if (i >= 0 && i < x->list.count)
        x->list.atoms[i] = argc > 1 ? argv[1] : lw::along(0);
}

void clear(t_qhold* x)
{
    // Every slot up to maxlistsize is zeroed, not only those in use, so no old atoms linger past
    // the count.
    listshape::zero(x->list.atoms, 0, x->box.maxlistsize);
    x->list.count = 0;
}

bool create(t_qhold* x, lw::Args& a)
{
    // The creation arguments become the starting list, cut to a.size slots.
    lw::buffer_copy(x->list, a.size, a.argc, a.argv);
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qhold> c("qhold", "Keeps one list or message and sends it on demand.");
    listshape::Builder<t_qhold> b(c, store, send);
    b.hot_inlet("Output list and store", "A number, list or message stored and sent.");
    b.cold_inlet("Store List", "A number, list or message stored without output.");
    c.outlet(&t_qhold::outlet, "List");
    c.arg("list", "the list kept to start with");
    c.listsize();
    c.buffer(&t_qhold::list, lw::along(0));
    c.create(create);
    b.inputs("Stores the number or list and sends it.");
    b.anything(store_message, "Stores the message (its selector first); at the left inlet, sends it as a list.");
    c.message("bang", bang, "Sends what is kept.", lw::at_every_inlet);
    c.message("get", get, "Sends the member at a position.", lw::optional);
    c.message("set", set, "Replaces the member at a position (0 when no value is given).");
    c.message("clear", clear, "Empties what is kept.", lw::at_every_inlet);
    return c.finish();
}
