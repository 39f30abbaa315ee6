// qallow: lets through the members of a list that match a key of the allow
// list; a list with no match goes out whole on the right.
#include "membership.h"

LW_EXT_MAIN
{
    using t_qallow = membership::Filter;
    lw::Class<t_qallow> c("qallow", "Lets through the members of a list that are in a stored allow list.");
    c.inlet("List to process", "A number, list or message to filter.");
    c.inlet("values to allow", "The allow list: a number, list or message.");
    c.outlet(&t_qallow::left, "list of allowed items");
    c.outlet(&t_qallow::right, "list if nothing passed");
    c.arg("keys", "the allow list; none lets nothing through");
    membership::Filtering<true>::declare(
        c,
        "Left: sends the members that match a key out of the left outlet (several always as a list), or the "
        "whole input out of the right outlet when none matches; a single int also matches a key it is the "
        "truncation of. Right: the allow list.",
        "Left: filters the selector and the arguments as one list; with no match the whole message goes out on "
        "the right as a list. Right: the allow list, selector first.",
        "Empties the allow list.");
    return c.finish();
}
