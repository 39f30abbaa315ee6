// qraise: the input raised to the stored powers, member by member.
#include "../elementwise.h"

struct Raise : elementwise::Plain {
    static constexpr const char* name = "qraise";
    static constexpr const char* description = "The input raised to the powers in a stored list, member by member.";
    static constexpr const char* in0 = "Raise to the listed power";
    static constexpr const char* out0 = "Left to the right power";
    static constexpr bool zeros_as_last = true;
    static t_atom fill() { return lw::along(0); }

    // True only for a float holding a whole number inside the 32-bit range; the range test is
    // negated so a NaN, which fails both comparisons, counts as not whole, and the cast is reached
    // only for values it can hold.
    static bool whole(float e)
    {
        if (!(e >= -2147483648.0f && e < 2147483648.0f))
            return false;
        return (float)(t_atom_long)e == e;
    }

    static t_atom combine(const t_atom& x, const elementwise::In& xv, const t_atom& s, elementwise::From from)
    {
        if (!lw::isnum(x) || !lw::isnum(s))
            return x;
        // A negative base with a fractional float power has no real result, so it is posted and
        // the input passes unchanged; an int power, or a float such as 2.0, goes on.
        if (xv() < 0 && s.a_type == A_FLOAT && !whole(s.a_w.w_float)) {
            object_post(nullptr, "Qraise: Undefined power operation!");
            return x;
        }
        if (elementwise::bothint(x, s))
            return lw::along(lw::trunc_long(std::pow((double)x.a_w.w_long, (double)s.a_w.w_long)));
        double base = xv(), power = atom_getfloat(&s);
        // these two paths narrow their integer operand to a 32-bit float first
        if (from == elementwise::From::Int)
            base = (float)x.a_w.w_long;
        if (from == elementwise::From::Float && s.a_type == A_LONG)
            power = (float)s.a_w.w_long;
        return lw::afloat(std::pow(base, power));
    }
};

LW_EXT_MAIN { return elementwise::Object<Raise>::setup(); }
