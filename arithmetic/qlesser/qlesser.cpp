// qlesser: member-wise minimum of the input and the stored list.
#include "../elementwise.h"

#include <functional>

struct Lesser : elementwise::Plain {
    static constexpr const char* name = "qlesser";
    static constexpr const char* description = "The member-wise minimum of the input and a stored list.";
    static constexpr const char* in0 = "Compare to stored list";
    static constexpr const char* out0 = "Minimums from two lists";
    // Stored-list slots start from this int 0 atom, so a slot that was never set stays int-typed.
    static t_atom fill() { return lw::along(0); }
    static t_atom combine(const t_atom& x, const elementwise::In& xv, const t_atom& s, elementwise::From)
    {
        // Mirror of qgreater: std::less<> is the ordering handed to elementwise::pick. The
        // transparent form compares the operands in their own types.
        return elementwise::pick(x, xv, s, std::less<>());
    }
};

// Lesser gives only static texts, fill and combine; elementwise::Object<Lesser>::setup registers
// the class.
LW_EXT_MAIN { return elementwise::Object<Lesser>::setup(); }
