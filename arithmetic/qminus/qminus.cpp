// qminus: the stored list minus the input, member by member.
#include "../elementwise.h"

struct Minus : ew::Plain {
    static constexpr const char* name = "qminus";
    static constexpr const char* in0 = "Subtract from stored list";
    static constexpr const char* out0 = "Stored data minus input";
    static t_atom fill() { return lw::afloat(1.0); }
    static t_atom combine(const t_atom& x, const ew::In& xv, const t_atom& s, ew::From)
    {
        if (!lw::isnum(x) || !lw::isnum(s))
            return x;
        if (ew::bothint(x, s))
            return lw::along(ew::wrap((int64_t)s.a_w.w_long - x.a_w.w_long));
        return lw::afloat(atom_getfloat(&s) - xv());
    }
};

LW_EXT_MAIN { return ew::Object<Minus>::setup(); }
