// qslide: a list shifted by a number of steps, the edge item repeated into
// the places left empty.
#include "shift.h"

namespace {

using t_qslide = shift::Record;

using Slide = shift::Handlers<false>;

// Steps default to 1; a single argument counts only when it is an int, so a lone float or symbol
// changes nothing, while two or more members of any type become the stored list.
bool create(t_qslide* x, lw::Args& a)
{
    shift::stored_default(x);
    x->steps = 1;
    if (a.argc == 1 && a.argv[0].a_type == A_LONG)
        x->steps = a.argv[0].a_w.w_long;
    else if (a.argc >= 2)
        shift::store(x, nullptr, a.argc, a.argv);
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qslide> c("qslide", "Shifts a list right or left, repeating the edge item into the places left empty.");
    c.inlet("List to shift (right)", "A number of steps to shift the stored list by, or a list to shift.");
    c.inlet("steps to shift", "The steps (no output), or the list to store.");
    c.outlet(&t_qslide::outlet, "Shifted list");
    c.arg("steps or list", "one int: the steps (default 1); two or more members: the stored list");
    Slide::declare(c, "Left: the steps; sends the stored list shifted by them (right for more than 0). Right: the "
                      "steps, no output.");
    c.create(create);
    return c.finish();
}
