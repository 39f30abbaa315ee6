// qquotient: the input divided by the stored list, member by member.
#include "../elementwise.h"

// Filling and clearing with int 1 makes an unset slot divide the input by 1, so the input passes
// through as it was.
struct Quotient : elementwise::Plain {
    static constexpr const char* name = "qquotient";
    static constexpr const char* description = "The input divided by a stored list, member by member.";
    static constexpr const char* in0 = "Divide by stored list";
    static constexpr const char* out0 = "Input divided by stored data";
    static constexpr bool zeros_as_last = true;
    static t_atom fill() { return lw::along(1); }
    static t_atom clear_value() { return lw::along(1); }
    static t_atom combine(const t_atom& x, const elementwise::In& xv, const t_atom& s, elementwise::From)
    {
        // A zero divisor is posted and the input member goes out unchanged; this is tested before
        // the number check.
        if (elementwise::iszero(s)) {
            object_post(nullptr, "Qquotient: divide by zero");
            return x;
        }
        if (!lw::isnum(x) || !lw::isnum(s))
            return x;
        // Two ints divide as integers through idiv; any float makes the quotient a float in
        // double, e.g. 7 by 2.0 gives 3.5.
        if (elementwise::bothint(x, s))
            return lw::along(elementwise::idiv(x.a_w.w_long, s.a_w.w_long));
        return lw::afloat(xv() / atom_getfloat(&s));
    }
};

LW_EXT_MAIN { return elementwise::Object<Quotient>::setup(); }
