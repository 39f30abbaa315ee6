// qshiftout: one outlet per chosen bit position, each sending 0 or 1.
#include "../bits.h"

namespace {

constexpr long kMaxOutlets = 32;

struct t_qshiftout {
    lw::Box box;
    int16_t noutlets;
    // Position and mask are kept per outlet, index 0 being the leftmost outlet.
    t_atom_long position[kMaxOutlets];
    uint32_t masks[kMaxOutlets];
    void* outlets[kMaxOutlets]; // left to right
};

void set_position(t_qshiftout* x, long j, t_atom_long p)
{
    x->position[j] = p;
    x->masks[j] = bits::mask(p);
}

void in_int(t_qshiftout* x, t_atom_long v)
{
    // Outlets fire from the rightmost down, so the leftmost outlet's bit arrives last.
    for (long j = x->noutlets - 1; j >= 0; j--)
        outlet_int(x->outlets[j], bits::test(v, x->masks[j]));
}

// The int members become the positions of the outlets from the left.
void in_list(t_qshiftout* x, t_symbol*, long argc, t_atom* argv)
{
    // Non-int members are skipped without using up an outlet: with 3 outlets, "5 a 2" sets outlets
    // 0 and 1 to positions 5 and 2, outlet 2 keeps its position, and surplus ints are ignored.
    long j = 0;
    for (long i = 0; i < argc && j < x->noutlets; i++)
        if (argv[i].a_type == A_LONG)
            set_position(x, j++, argv[i].a_w.w_long);
}

bool create(t_qshiftout* x, lw::Args& a)
{
    // With arguments there is one outlet per argument, held through lw::fit with kMaxOutlets;
    // without arguments there are eight.
    long n = a.argc > 0 ? lw::fit(a.argc, kMaxOutlets) : 8;
    x->noutlets = (int16_t)n;
    // Made from the highest index down so that outlets[0] ends up the leftmost, as the field's
    // order requires.
    for (long j = n - 1; j >= 0; j--)
        x->outlets[j] = outlet_new(x, nullptr);
    for (long j = 0; j < n; j++)
        set_position(x, j, a.argc == 0 ? 7 - j : a.argv[j].a_type == A_LONG ? a.argv[j].a_w.w_long : 0);
    return true;
}

void assist(t_qshiftout* x, void*, long kind, long index, char* s)
{
    if (kind == ASSIST_INLET)
        lw::assist_copy(s, "Int");
    else if (index >= 0 && index < x->noutlets)
        bits::assist_number(s, "Bit ", x->position[index], true);
    else
        lw::assist_copy(s, "default");
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qshiftout> c("qshiftout", "One outlet per chosen bit position of an integer, each sending 0 or 1.");
    c.inlet("Int", "The integer whose bits go out.");
    c.outlet_text("Bit 7 ", "One outlet per position: bits 7 down to 0 by default, or one per argument.");
    c.outlets_vary("one per argument (at most 32), eight without arguments");
    c.arg("positions", "the bit position each outlet shows, left to right (default 7 6 5 4 3 2 1 0)");
    c.message("int", in_int, "Every outlet sends 1 when its bit is set, else 0, the rightmost first.");
    c.message("list", in_list, "Its int members become the outlets' positions from the left; no output.");
    c.create(create);
    c.assist(assist);
    return c.finish();
}
