// qratio: the stored list divided by the input, member by member.
#include "../elementwise.h"

// Filling and clearing with int 1 makes an unset slot send 1 divided by the input.
struct Ratio : elementwise::Plain {
    static constexpr const char* name = "qratio";
    static constexpr const char* description = "The stored list divided by the input, member by member.";
    static constexpr const char* in0 = "Divide by stored list";
    static constexpr const char* out0 = "Stored data divided by input";
    static t_atom fill() { return lw::along(1); }
    static t_atom clear_value() { return lw::along(1); }
    static t_atom combine(const t_atom& x, const elementwise::In& xv, const t_atom& s, elementwise::From)
    {
        // Here the divisor is the input member, tested through its value; on zero the stored
        // member goes out in place of a quotient, before the symbol check.
        if (elementwise::iszero(x, xv)) {
            object_post(nullptr, "Qratio: divide by zero");
            return s;
        }
        if (!lw::isnum(x) || !lw::isnum(s))
            return x;
        // Two ints: the stored member divided by the input through idiv; otherwise a float, e.g.
        // stored 3 by input 2.0 gives 1.5.
        if (elementwise::bothint(x, s))
            return lw::along(elementwise::idiv(s.a_w.w_long, x.a_w.w_long));
        return lw::afloat(atom_getfloat(&s) / xv());
    }
};

LW_EXT_MAIN { return elementwise::Object<Ratio>::setup(); }
