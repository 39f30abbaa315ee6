// qallow: lets through the members of a list that match a key of the allow
// list; a list with no match goes out whole on the right.
#include "membership.h"

namespace {

struct t_qallow {
    lw::Box box;
    lw::Buffer keys;
    lw::Buffer out;
    membership::Table table;
    void* left;
    void* right;
    void* sent;
};

constexpr bool kMessage = false; // several members always go out as a list

void number(t_qallow* x, const t_atom& a)
{
    if (lw::inlet(x))
        membership::keys_set(x, 1, &a);
    else
        membership::keys_number(x, a, x->left, x->right, kMessage);
}

void in_int(t_qallow* x, t_atom_long n) { number(x, lw::along(n)); }
void in_float(t_qallow* x, double f) { number(x, lw::afloat(f)); }

// A message is filtered as a list led by its selector.
void filter(t_qallow* x, const t_atom* head, long argc, t_atom* argv)
{
    t_atom_long k = membership::keys_filter(x, head, argc, argv, true);
    if (k > 0)
        membership::keys_send(x, x->left, k, kMessage);
    else
        membership::keys_send_input(x, x->right, head, argc, argv, kMessage);
}

void in_list(t_qallow* x, t_symbol*, long argc, t_atom* argv)
{
    if (lw::inlet(x))
        membership::keys_set(x, argc, argv);
    else if (argc <= 0)
        membership::keys_send(x, nullptr, 0, kMessage);
    else
        filter(x, nullptr, argc, argv);
}

void in_anything(t_qallow* x, t_symbol* s, long argc, t_atom* argv)
{
    t_atom head = lw::asym(s);
    if (lw::inlet(x))
        membership::keys_set_message(x, s, argc, argv);
    else
        filter(x, &head, argc, argv);
}

void bang(t_qallow* x) { membership::keys_repeat(x, kMessage); }
void clear(t_qallow* x) { membership::keys_clear(x); }

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qallow> c("qallow", "Lets through the members of a list that are in a stored allow list.");
    c.inlet("List to process", "A number, list or message to filter.");
    c.inlet("values to allow", "The allow list: a number, list or message.");
    c.outlet(&t_qallow::left, "list of allowed items");
    c.outlet(&t_qallow::right, "list if nothing passed");
    c.arg("keys", "the allow list; none lets nothing through");
    c.listsize();
    c.buffer(&t_qallow::keys, lw::afloat(0));
    c.buffer(&t_qallow::out, lw::along(0));
    c.inputs(in_int, in_float, in_list,
             "Left: sends the members that match a key out of the left outlet, or the whole input out of the "
             "right outlet when none matches; a single int also matches a key it is the truncation of. Right: "
             "the allow list.");
    c.message("anything", in_anything,
              "Left: filters the selector and the arguments as one list. Right: the allow list, selector first.",
              lw::at_every_inlet);
    c.message("bang", bang, "Sends the last result again, out of the same outlet.", lw::at_every_inlet);
    c.message("clear", clear, "Empties the allow list.", lw::at_every_inlet);
    c.create(membership::keys_create<t_qallow>);
    c.destroy(membership::keys_destroy<t_qallow>);
    c.resized(membership::keys_resized<t_qallow>);
    return c.finish();
}
