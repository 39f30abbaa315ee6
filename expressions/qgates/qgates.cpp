// qgates: a logic gate of 2 to 32 held inputs (one inlet each), or an
// inverter of one, its function chosen by the first creation argument.
#include "object.h"

#include <cstring>

namespace {

// And is the default wherever a name is not recognised; the order also indexes the outlet texts in
// assist.
enum Function : t_atom_long { And, Or, Xor, Nand, Nor, Not };

constexpr long kMaxInputs = 32;
constexpr long kMaxListInputs = 256;

// inputs holds 0 or 1 per inlet, of which only the first ninputs count; result keeps the last
// value sent, for bang.
struct t_qgates {
    lw::Box box;
    t_atom_long function;
    t_atom_long ninputs;
    t_atom_long inputs[kMaxInputs];
    t_atom_long result;
    void* outlet;
};

// Only a symbol first argument is matched, case-sensitively, against the spellings in the table; a
// missing, numeric or unmatched first argument gives And.
Function function_named(long argc, const t_atom* argv)
{
    if (argc < 1 || argv[0].a_type != A_SYM)
        return And;
    const char* s = atom_getsym(&argv[0])->s_name;
    struct Name {
        const char* names[3];
        Function f;
    };
    static const Name table[] = {{{"OR", "or", "Or"}, Or},
                                 {{"XOR", "xor", "Xor"}, Xor},
                                 {{"NAND", "nand", "Nand"}, Nand},
                                 {{"NOR", "nor", "Nor"}, Nor},
                                 {{"not", "Not", nullptr}, Not}};
    for (const Name& n : table)
        for (const char* name : n.names)
            if (name && std::strcmp(name, s) == 0)
                return n.f;
    return And;
}

long input_count(const lw::Args& a)
{
    if (function_named(a.argc, a.argv) == Not)
        return 1;
    // The count comes from an int second argument, else 2, clamped to 2 through 32: 1 gives 2, 40
    // gives 32, and a float gives the default 2.
    t_atom_long n = a.argc > 1 && a.argv[1].a_type == A_LONG ? a.argv[1].a_w.w_long : 2;
    return n < 2 ? 2 : n > kMaxInputs ? kMaxInputs : n;
}

// Over values of which `trues` are true out of `count`.
t_atom_long evaluate(t_qgates* x, long trues, long count)
{
    // With no values And, Or and Xor give 0 while Nand and Nor give 1; Not shares Nor's rule, true
    // only when its input is 0.
    switch (x->function) {
    case Or:
        return trues > 0;
    case Xor:
        return trues == 1;
    case Nand:
        return !(count > 0 && trues == count);
    case Nor:
    case Not:
        return trues == 0;
    default:
        return count > 0 && trues == count;
    }
}

void send(t_qgates* x, long trues, long count)
{
    x->result = evaluate(x, trues, count);
    outlet_int(x->outlet, x->result);
}

void set_input(t_qgates* x, bool on)
{
    // The inlet that received the message names the input to set; all held inputs are then
    // recounted, so each message re-evaluates the whole gate.
    long k = lw::inlet(x);
    if (k >= 0 && k < x->ninputs)
        x->inputs[k] = on;
    long trues = 0;
    for (long i = 0; i < x->ninputs; i++)
        trues += x->inputs[i] != 0;
    send(x, trues, x->ninputs);
}

void in_int(t_qgates* x, t_atom_long n) { set_input(x, n != 0); }
void in_float(t_qgates* x, double f) { set_input(x, f != 0.0); }

// The members are the inputs of one evaluation; the held inputs stay.
void in_list(t_qgates* x, t_symbol*, long argc, t_atom* argv)
{
    // At most 256 members are counted, whatever ninputs is.
    long count = lw::fit(argc, kMaxListInputs);
    long trues = 0;
    for (long i = 0; i < count; i++)
        trues += argv[i].a_w.w_long != 0;
    send(x, trues, count);
}

void bang(t_qgates* x) { outlet_int(x->outlet, x->result); }

bool create(t_qgates* x, lw::Args& a)
{
    x->function = function_named(a.argc, a.argv);
    x->ninputs = input_count(a);
    // The starting result is what the gate gives with every input 0, so bang before any input
    // sends 1 for Nand, Nor and Not and 0 for the rest.
    x->result = x->function == Nand || x->function == Nor || x->function == Not;
    return true;
}

void assist(t_qgates* x, void*, long kind, long index, char* s)
{
    static const char* const outs[] = {"Logic AND of the inputs",  "Logic OR of the inputs",
                                       "Logic XOR of the inputs",  "Logic NAND of the inputs",
                                       "Logic NOR of the inputs",  "Logic NOT of the input"};
    // Inlet 0's text is lowercase and every other inlet's capitalised; outlet 0 is named by the
    // function, whose value indexes outs.
    if (kind == ASSIST_INLET)
        lw::assist_copy(s, index == 0 ? "logic 1 or 0" : "Logic 1 or 0");
    else
        lw::assist_copy(s, index == 0 ? outs[x->function] : "default");
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qgates> c("qgates", "A logic gate (AND, OR, XOR, NAND, NOR) over 2 to 32 held inputs, or a NOT.");
    c.inlet("logic 1 or 0", "Input 1; every inlet holds its input and evaluates the gate.");
    c.inlet("Logic 1 or 0", "Inputs 2 and up.");
    c.inlets_from_args(input_count, "one per input: the second argument (2 to 32, default 2); one for not");
    c.outlet(&t_qgates::outlet, "Logic AND of the inputs (the text names the function)");
    c.arg("function", "AND (default), OR, XOR, NAND, NOR (upper, lower or capitalised), or not / Not");
    c.arg("inputs", "the number of inputs, 2 to 32 (default 2)");
    c.message("int", in_int, "Sets this inlet's input (nonzero is 1) and sends the result.", lw::at_every_inlet);
    c.message("float", in_float, "Sets this inlet's input (nonzero is 1) and sends the result.", lw::at_every_inlet);
    c.message("list", in_list,
              "Evaluates the gate over the members (at most 256; nonzero is true); the held inputs stay.",
              lw::at_every_inlet);
    c.message("bang", bang, "Sends the last result again.", lw::at_every_inlet);
    c.create(create);
    c.assist(assist);
    c.no_inletinfo();
    return c.finish();
}
