// qrotate: a list rotated by a number of steps, the items that leave one end
// coming in at the other.
#include "shift.h"

namespace {

using t_qrotate = shift::Record;

using Rotate = shift::Handlers<true>;

// Without arguments the stored list is empty until a list or a length sets it.
bool create(t_qrotate* x, lw::Args& a)
{
    shift::stored_default(x);
    x->steps = 0;
    if (a.argc == 0)
        x->length = 0;
    else if (a.argc == 1)
        x->steps = atom_getlong(&a.argv[0]);
    else
        shift::store(x, nullptr, a.argc, a.argv);
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qrotate> c("qrotate", "Rotates a list by a number of steps, with wrap-around.");
    c.inlet("List to rotate (right), or >> n", "A number of steps to rotate the stored list by, or a list to rotate.");
    c.inlet("Steps to rotate or list to store", "The steps (no output), or the list to store.");
    c.outlet(&t_qrotate::outlet, "Rotated List");
    c.arg("steps or list", "one: the steps (default 0); two or more: the stored list");
    Rotate::declare(c, "Left: the steps; sends the stored list rotated by them (right for more than 0). Right: the "
                       "steps, no output.");
    c.create(create);
    return c.finish();
}
