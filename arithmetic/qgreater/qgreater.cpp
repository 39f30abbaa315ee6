// qgreater: member-wise maximum of the input and the stored list.
#include "../elementwise.h"

#include <functional>

struct Greater : elementwise::Plain {
    static constexpr const char* name = "qgreater";
    static constexpr const char* description = "The member-wise maximum of the input and a stored list.";
    static constexpr const char* in0 = "Compare to stored list";
    static constexpr const char* out0 = "Maximums from two lists";
    // Stored-list slots start from this int 0 atom, so a slot that was never set stays int-typed.
    static t_atom fill() { return lw::along(0); }
    static t_atom combine(const t_atom& x, const elementwise::In& xv, const t_atom& s, elementwise::From)
    {
        // The only difference from qlesser is the ordering handed to elementwise::pick:
        // std::greater<> here, std::less<> there. The transparent form compares the operands in
        // their own types.
        return elementwise::pick(x, xv, s, std::greater<>());
    }
};

// Greater gives only static texts, fill and combine; elementwise::Object<Greater>::setup registers
// the class.
LW_EXT_MAIN { return elementwise::Object<Greater>::setup(); }
