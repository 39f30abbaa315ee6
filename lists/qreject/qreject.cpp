// qreject: lets through the members of a list that match no key of the
// reject list; a list with nothing left goes out whole on the right.
#include "membership.h"

LW_EXT_MAIN
{
    using t_qreject = membership::Filter;
    lw::Class<t_qreject> c("qreject", "Lets through the members of a list that are not in a stored reject list.");
    c.inlet("List to process", "A number, list or message to filter.");
    c.inlet("items to reject", "The reject list: a number, list or message.");
    c.outlet(&t_qreject::left, "List without rejections");
    c.outlet(&t_qreject::right, "List if all rejects");
    c.arg("keys", "the reject list; none lets everything through");
    membership::Filtering<false>::declare(
        c,
        "Left: sends the members that match no key out of the left outlet (led by a symbol, as a message), or "
        "the whole input out of the right outlet when none is left; a single int also matches a key it is the "
        "truncation of. Right: the reject list.",
        "Left: filters the selector and the arguments; the selector leads what is left unless it is rejected, "
        "and with nothing left the arguments go out on the right. Right: the reject list, selector first.",
        "Empties the reject list.");
    return c.finish();
}
