// qclip: running totals member by member, each kept between a low and a
// high bound after every addition.
#include "../unary.h"

namespace {

struct t_qclip {
    lw::Box box;
    lw::Buffer sum; // the totals: ints and floats only
    unary::Bounds bounds;
    void* outlet;
    static const unary::Bounds& bound(t_qclip* x) { return x->bounds; }
};

using Totals = unary::Totals<t_qclip>;

// One total by its index; anything but an int index in range, or a value
// that is not a number, is ignored.
void addto(t_qclip* x, t_symbol*, long argc, t_atom* argv)
{
    if (argc < 2 || argv[0].a_type != A_LONG || !lw::isnum(argv[1]))
        return;
    t_atom_long i = argv[0].a_w.w_long;
    if (i < 0 || i >= x->box.maxlistsize)
        return;
    unary::add(x->sum.atoms[i], argv[1], unary::num(argv[1]));
    x->bounds(x->sum.atoms[i]);
    Totals::sent_if_hot(x);
}

// Both bounds or neither: one argument alone is ignored.
bool create(t_qclip* x, lw::Args& a)
{
    x->bounds = unary::Bounds{};
    if (a.argc >= 2) {
        unary::Bounds::set(a.argv[0], x->bounds.lowint, x->bounds.lowfloat);
        unary::Bounds::set(a.argv[1], x->bounds.highint, x->bounds.highfloat);
    }
    return true;
}

void assist(t_qclip*, void*, long kind, long index, char* s)
{
    lw::assist_texts(kind, index, s, {"Add to list and output", "Add to list"}, {"List clipped to bounds", ""},
                     lw::Past::Last);
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qclip> c("qclip", "Keeps running totals member by member, each bounded to a low and a high limit after "
                                  "every addition.");
    c.inlet("Add to list and output", "A number adds to every total, a list member by member; the totals go out.");
    c.inlet("Add to list", "Adds as the left inlet does, without output.");
    c.outlet(&t_qclip::outlet, "List clipped to bounds");
    c.arg("low high", "the bounds (default 0 and 1); an int sets both forms, a float its own and its truncation");
    c.listsize();
    c.buffer(&t_qclip::sum, lw::along(0));
    Totals::declare(c, true);
    c.message("addto", addto, "addto INDEX VALUE adds the value to the one total at INDEX (from 0).",
              lw::at_every_inlet);
    c.create(create);
    c.assist(assist);
    return c.finish();
}
