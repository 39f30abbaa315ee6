// qnoteset: a register of the values 0 to 127 (note numbers) that reports
// its contents after every change; it can count repeated entries.
#include "object.h"

#include <cstdint>

namespace {

// Size of the tally and of the output list; values from 0 to kValues - 1 are accepted, and every
// other value is dropped.
constexpr int kValues = 128;

struct t_qnoteset {
    lw::Box box;
    // tally[v] is nonzero exactly when v is held. Storing adds one; deleting subtracts one in
    // counted mode (never below 0) and otherwise clears it. So only counted mode makes repeated
    // stores need repeated deletes.
    t_atom_long tally[kValues];
    // Rebuilt by send on each report, with one atom per held value, so it never needs more than
    // kValues slots.
    t_atom outlist[kValues];
    t_atom_long outcount;
    t_atom_long storeflag;
    t_atom_long counted;
    void* listoutlet;
    void* emptyoutlet;
};

bool inrange(t_atom_long n) { return n >= 0 && n < kValues; }

// Applies one value under the current mode. Example with counted nonzero: storing 60 twice gives
// tally 2, one delete leaves 1 and 60 is still reported, and a second delete reaches 0. With
// counted 0 the first delete clears it.
void enter(t_qnoteset* x, t_atom_long n)
{
    if (!inrange(n))
        return;
    t_atom_long& t = x->tally[n];
    if (x->storeflag) {
        if (t < INT32_MAX) // a count that cannot grow stays at the top
            t++;
    } else if (x->counted)
        t = t > 0 ? t - 1 : 0;
    else
        t = 0;
}

// Reports held values in ascending order, each once whatever its count: tallies of 1 at 60 and 3
// at 64 send the list 60 64.
void send(t_qnoteset* x)
{
    t_atom_long k = 0;
    for (t_atom_long v = 0; v < kValues; v++)
        if (x->tally[v] != 0)
            x->outlist[k++] = lw::along(v);
    x->outcount = k;
    if (k > 0)
        outlet_list(x->listoutlet, nullptr, k, x->outlist);
    else
        outlet_bang(x->emptyoutlet);
}

void in_int(t_qnoteset* x, t_atom_long n)
{
    // At the right inlet only 0 to 127 sets the mode, so 200 leaves it unchanged; 0 deletes and
    // any of 1 to 127 stores.
    if (lw::inlet(x)) {
        if (inrange(n))
            x->storeflag = n;
        return;
    }
    // The register is sent even when n was out of range and nothing changed.
    enter(x, n);
    send(x);
}

void in_float(t_qnoteset* x, double f) { in_int(x, lw::trunc_long(f)); }

// Only A_LONG members count, so floats in a list are skipped rather than truncated as a single
// float is.
void in_list(t_qnoteset* x, t_symbol*, long argc, t_atom* argv)
{
    bool right = lw::inlet(x) != 0;
    for (long i = 0; i < argc; i++) {
        if (argv[i].a_type != A_LONG)
            continue;
        t_atom_long n = argv[i].a_w.w_long;
        if (!right)
            enter(x, n);
        else if (inrange(n))
            x->storeflag = n;
    }
    // The left inlet reports once after the whole list, not once per member.
    if (!right)
        send(x);
}

void bang(t_qnoteset* x) { send(x); }

void clear(t_qnoteset* x)
{
    for (t_atom_long& t : x->tally)
        t = 0;
}

bool create(t_qnoteset* x, lw::Args& a)
{
    // counted is fixed here at creation; no message changes it later.
    x->counted = a.argc > 0 && a.argv[0].a_type == A_LONG ? a.argv[0].a_w.w_long : 0;
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qnoteset> c("qnoteset",
                            "A register of the values 0 to 127 that reports its contents after every change.");
    c.inlet("Data (0-127)to store or delete", "Values 0 to 127 stored or deleted; the register goes out after each.");
    c.inlet("1 to store 0 to delete", "Nonzero stores, 0 deletes (values 0 to 127; the start is delete).");
    c.outlet(&t_qnoteset::listoutlet, "List");
    c.outlet(&t_qnoteset::emptyoutlet, "bang when Qnoteset empty");
    c.outlets_past_last();
    c.arg("counted", "nonzero: deleting counts an entry down instead of clearing it");
    c.message("int", in_int,
              "Left: stores or deletes the value (0 to 127), then sends the register. Right: sets the mode.",
              lw::at_every_inlet);
    c.message("float", in_float, "As int, truncated toward zero.", lw::at_every_inlet);
    c.message("list", in_list,
              "Left: each integer member as an int, then the register once. Right: each integer member from 0 to "
              "127 sets the mode (the last wins).",
              lw::at_every_inlet);
    c.message("bang", bang, "Sends the register: the values held, ascending, or a bang from the right when empty.",
              lw::at_every_inlet);
    c.message("clear", clear, "Empties the register (no output).", lw::at_every_inlet);
    c.create(create);
    return c.finish();
}
