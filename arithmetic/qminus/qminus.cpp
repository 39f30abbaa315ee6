// qminus: the stored list minus the input, member by member.
#include "../elementwise.h"

struct Minus : elementwise::Plain {
    static constexpr const char* name = "qminus";
    static constexpr const char* description = "The stored list minus the input, member by member.";
    static constexpr const char* in0 = "Subtract from stored list";
    static constexpr const char* out0 = "Stored data minus input";
    // Unlike qgreater, qlesser and qmidway, stored slots start as float 1.0, so unset slots give
    // 1.0 minus the input.
    static t_atom fill() { return lw::afloat(1.0); }
    static t_atom combine(const t_atom& x, const elementwise::In& xv, const t_atom& s, elementwise::From)
    {
        // If either side is not a number, the input member passes through unchanged.
        if (!lw::isnum(x) || !lw::isnum(s))
            return x;
        if (elementwise::bothint(x, s))
            return lw::along(elementwise::wrap((int64_t)s.a_w.w_long - x.a_w.w_long));
        // Any float on either side gives a float. Against the 1.0 fill, input 0.25 gives 0.75.
        return lw::afloat(atom_getfloat(&s) - xv());
    }
};

LW_EXT_MAIN { return elementwise::Object<Minus>::setup(); }
