// qstuffer: spreads a list into a table, each member's value and then its
// position, so that a table patched to its outlets stores member i at i.
#include "object.h"

namespace {

struct t_qstuffer {
    lw::Box box;
    // How many positions a single int or float fills; 0 or less makes those messages send nothing.
    t_atom_long repeat;
    void* indexoutlet;
    void* valueoutlet;
};

// The value goes out before its position, so it is already in place at the value outlet's
// destination when the position arrives.
void put(t_qstuffer* x, const t_atom& a, t_atom_long i)
{
    if (a.a_type == A_LONG)
        outlet_int(x->valueoutlet, a.a_w.w_long);
    else if (a.a_type == A_FLOAT)
        outlet_float(x->valueoutlet, a.a_w.w_float);
    else
        return; // a symbol keeps its position and sends nothing
    outlet_int(x->indexoutlet, i);
}

void in_int(t_qstuffer* x, t_atom_long n)
{
    // Example with repeat 3 and the int 7: 7 then 0, 7 then 1, 7 then 2.
    for (t_atom_long i = 0; i < x->repeat; i++) {
        outlet_int(x->valueoutlet, n);
        outlet_int(x->indexoutlet, i);
    }
}

void in_float(t_qstuffer* x, double f)
{
    for (t_atom_long i = 0; i < x->repeat; i++) {
        outlet_float(x->valueoutlet, f);
        outlet_int(x->indexoutlet, i);
    }
}

void in_list(t_qstuffer* x, t_symbol*, long argc, t_atom* argv)
{
    // The position is the member's place in the list, so a symbol at place 1 leaves position 1
    // untouched and the next member still goes to 2.
    for (long i = 0; i < argc; i++)
        put(x, argv[i], (t_atom_long)i);
}

bool create(t_qstuffer* x, lw::Args& a)
{
    // Defaults to 1 when the first argument is missing or is not an int.
    x->repeat = a.argc > 0 && a.argv[0].a_type == A_LONG ? a.argv[0].a_w.w_long : 1;
    return true;
}

void assist(t_qstuffer*, void*, long kind, long index, char* s)
{
    // Past::Last makes any outlet index beyond the two texts answer the last one.
    lw::assist_texts(kind, index, s, {"List to stuff in table", "List to Store"},
                     {"Connect to table left", "Connect to table right"}, lw::Past::Last);
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qstuffer> c("qstuffer", "Spreads a list into a table: each member's value, then its position.");
    c.inlet("List to stuff in table", "A list (or a number, repeated) to send to a table.");
    c.outlet(&t_qstuffer::indexoutlet, "Connect to table left");
    c.outlet(&t_qstuffer::valueoutlet, "Connect to table right");
    c.arg("repeat", "how many positions a single number fills (default 1)");
    c.message("int", in_int, "Sends the number, then the position, for positions 0 to repeat - 1.");
    c.message("float", in_float, "As int, with the float.");
    c.message("list", in_list, "For each member its value (right), then its position (left); a symbol sends nothing.");
    c.create(create);
    c.assist(assist);
    return c.finish();
}
