// qnegate (also "!"): logical negation of a number or of every list member;
// symbols that read as false become "true", all others "false".
#include "object.h"

#include <cstring>

namespace {

struct t_qnegate {
    lw::Box box;
    lw::Buffer result;
    void* outlet;
};

// Matches exactly and case-sensitively; any other symbol, such as False, counts as not false.
bool falsy(t_symbol* s)
{
    static const char* const names[] = {"false", "FALSE", "NULL", "nil"};
    for (const char* n : names)
        if (std::strcmp(s->s_name, n) == 0)
            return true;
    return false;
}

t_atom negated(const t_atom& a)
{
    // A symbol becomes the symbol true or false; any other atom is read with atom_getlong and
    // gives 1 only when that reads 0.
    if (a.a_type == A_SYM)
        return lw::asym(gensym(falsy(atom_getsym(&a)) ? "true" : "false"));
    return lw::along(atom_getlong(&a) == 0);
}

void in_int(t_qnegate* x, t_atom_long n) { outlet_int(x->outlet, n == 0); }
// Truncation toward zero makes -0.5 and 0.9 read as 0, so both send 1.
void in_float(t_qnegate* x, double f) { outlet_int(x->outlet, lw::trunc_long(f) == 0); }

void in_list(t_qnegate* x, t_symbol*, long argc, t_atom* argv)
{
    // Members beyond the list size are dropped, and even a one-member list goes out as a list.
    t_atom_long k = lw::fit(argc, x->box.maxlistsize);
    for (t_atom_long i = 0; i < k; i++)
        x->result.atoms[i] = negated(argv[i]);
    x->result.count = k;
    outlet_list(x->outlet, nullptr, k, x->result.atoms);
}

} // namespace

// Registered under the alias ! as well, with the fixed default list size rather than one growing
// with the argument count.
LW_EXT_MAIN
{
    lw::Class<t_qnegate> c("qnegate", "Logical negation of an int, a float or every member of a list.");
    c.inlet("Int", "A number or a list to negate.");
    c.outlet(&t_qnegate::outlet, "Qnegate the input");
    c.alias("!");
    c.listsize(lw::kDefaultListSize, lw::SizeDefault::Fixed);
    c.size_scan_limit(8);
    c.buffer(&t_qnegate::result, lw::along(0));
    c.message("int", in_int, "Sends 1 for 0, else 0.");
    c.message("float", in_float, "Truncated toward zero, then as an int: 1 for every float between -1 and 1.");
    c.message("list", in_list,
              "Negates every member and sends the list (also of one): numbers give 1 or 0, the symbols false, "
              "FALSE, NULL and nil give true, other symbols false.");
    c.no_inletinfo();
    return c.finish();
}
