// qmodulo: integer remainder of the input by the stored list. Its stored and
// result lists hold integers only.
#include "../elementwise.h"

struct Modulo : elementwise::Plain {
    static constexpr const char* name = "qmodulo";
    static constexpr const char* description = "The integer remainder of the input divided by a stored list, member by member.";
    static constexpr const char* in0 = "Divide by stored list";
    static constexpr const char* out0 = "Remainders of L/R";
    static constexpr bool zero_tail = true;
    // The divisor starts at int 1, so slots never set cannot reach the divide-by-zero branch
    // below.
    static t_atom fill() { return lw::along(1); }
    // In creation arguments, a symbol becomes divisor 1 and a number goes through atom_getlong.
    static t_atom arg_atom(const t_atom& a) { return lw::along(a.a_type == A_SYM ? 1 : atom_getlong(&a)); }
    static t_atom store_atom(const t_atom& a) { return lw::along(atom_getlong(&a)); }
    static t_atom list_atom(const t_atom& a) { return lw::along(atom_getlong(&a)); }
    static t_atom combine(const t_atom& x, const elementwise::In& xv, const t_atom& s, elementwise::From)
    {
        t_atom_long d = atom_getlong(&s);
        // A zero divisor is posted and gives 0 for that member only; the other members are still
        // computed.
        if (d == 0) {
            object_post(nullptr, "Qmodulo: divide by 0");
            return lw::along(0);
        }
        // An int is used as it is, a float is truncated through trunc_long, and anything else
        // counts as 0. For example, input 7.9 against stored 3 gives imod(7, 3).
        t_atom_long n = x.a_type == A_LONG ? x.a_w.w_long : x.a_type == A_FLOAT ? lw::trunc_long(xv()) : 0;
        return lw::along(elementwise::imod(n, d));
    }
};

LW_EXT_MAIN { return elementwise::Object<Modulo>::setup(); }
