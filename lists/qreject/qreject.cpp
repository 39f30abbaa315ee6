// qreject: lets through the members of a list that match no key of the
// reject list; a list with nothing left goes out whole on the right.
#include "membership.h"

namespace {

struct t_qreject {
    lw::Box box;
    lw::Buffer keys;
    lw::Buffer out;
    membership::Table table;
    void* left;
    void* right;
    void* sent;
};

constexpr bool kMessage = true; // results led by a symbol go out as messages

void number(t_qreject* x, const t_atom& a)
{
    if (lw::inlet(x))
        membership::keys_set(x, 1, &a);
    else
        membership::keys_number(x, a, x->right, x->left, kMessage);
}

void in_int(t_qreject* x, t_atom_long n) { number(x, lw::along(n)); }
void in_float(t_qreject* x, double f) { number(x, lw::afloat(f)); }

void in_list(t_qreject* x, t_symbol*, long argc, t_atom* argv)
{
    if (lw::inlet(x)) {
        membership::keys_set(x, argc, argv);
        return;
    }
    if (argc <= 0) {
        membership::keys_send(x, nullptr, 0, kMessage);
        return;
    }
    t_atom_long k = membership::keys_filter(x, nullptr, argc, argv, false);
    if (k > 0)
        membership::keys_send(x, x->left, k, kMessage);
    else
        membership::keys_send_input(x, x->right, nullptr, argc, argv, kMessage);
}

// The selector leads what is left, unless it is rejected; with nothing left
// the arguments alone go out on the right.
void in_anything(t_qreject* x, t_symbol* s, long argc, t_atom* argv)
{
    if (lw::inlet(x)) {
        membership::keys_set_message(x, s, argc, argv);
        return;
    }
    t_atom head = lw::asym(s);
    t_atom_long k = membership::keys_filter(x, &head, argc, argv, false);
    if (k > 0)
        membership::keys_send(x, x->left, k, kMessage);
    else
        membership::keys_send_input(x, x->right, nullptr, argc, argv, kMessage);
}

void bang(t_qreject* x) { membership::keys_repeat(x, kMessage); }
void clear(t_qreject* x) { membership::keys_clear(x); }

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qreject> c("qreject", "Lets through the members of a list that are not in a stored reject list.");
    c.inlet("List to process", "A number, list or message to filter.");
    c.inlet("items to reject", "The reject list: a number, list or message.");
    c.outlet(&t_qreject::left, "List without rejections");
    c.outlet(&t_qreject::right, "List if all rejects");
    c.arg("keys", "the reject list; none lets everything through");
    c.listsize();
    c.buffer(&t_qreject::keys, lw::afloat(0));
    c.buffer(&t_qreject::out, lw::along(0));
    c.inputs(in_int, in_float, in_list,
             "Left: sends the members that match no key out of the left outlet, or the whole input out of the "
             "right outlet when none is left; a single int also matches a key it is the truncation of. Right: "
             "the reject list.");
    c.message("anything", in_anything,
              "Left: filters the selector and the arguments; with nothing left, the arguments go out on the right. "
              "Right: the reject list, selector first.",
              lw::at_every_inlet);
    c.message("bang", bang, "Sends the last result again, out of the same outlet.", lw::at_every_inlet);
    c.message("clear", clear, "Empties the reject list.", lw::at_every_inlet);
    c.create(membership::keys_create<t_qreject>);
    c.destroy(membership::keys_destroy<t_qreject>);
    c.resized(membership::keys_resized<t_qreject>);
    return c.finish();
}
