// qmidway: member-wise mean of the input and the stored list.
#include "../elementwise.h"

struct Midway : elementwise::Plain {
    static constexpr const char* name = "qmidway";
    static constexpr const char* description = "The member-wise mean of the input and a stored list.";
    static constexpr const char* in0 = "Average with stored list";
    static constexpr const char* out0 = "Means of input and stored data";
    static t_atom fill() { return lw::along(0); }
    static t_atom combine(const t_atom& x, const elementwise::In& xv, const t_atom& s, elementwise::From from)
    {
        if (!lw::isnum(x) || !lw::isnum(s))
            return x;
        if (elementwise::bothint(x, s))
            return lw::along((t_atom_long)(((int64_t)x.a_w.w_long + s.a_w.w_long) / 2)); // the mean always fits
        // a float list member against a float stored member stays in 32-bit floats
        if (from == elementwise::From::List && x.a_type == A_FLOAT && s.a_type == A_FLOAT) {
            float sum = x.a_w.w_float + s.a_w.w_float;
            return lw::afloat(sum * 0.5f);
        }
        return lw::afloat((xv() + atom_getfloat(&s)) * 0.5);
    }
};

LW_EXT_MAIN { return elementwise::Object<Midway>::setup(); }
