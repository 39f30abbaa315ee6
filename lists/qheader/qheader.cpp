// qheader: whatever arrives at an inlet goes out behind that inlet's label,
// hexadecimal literals (1Fh) read as ints.
#include "../gather.h"

#include "hexsym.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr long kMaxInlets = 64;
constexpr long kLabels = 128;
constexpr long kMaxOut = 64; // label and members

struct t_qheader {
    lw::Box box;
    long ninlets;
    t_atom labels[kLabels]; // label i belongs to inlet i
    void* outlet;
};

// A hex literal becomes its int; any other atom stays.
t_atom unhex(const t_atom& a)
{
    t_atom_long v;
    if (a.a_type == A_SYM && lw::hex_literal(atom_getsym(&a)->s_name, &v))
        return lw::along(v);
    return a;
}

// The inlets and their labels from the arguments (at most 64 of them are read):
// none; one int N (N inlets, 0 .. N-1); one other atom; two ints a b (a to b);
// otherwise one inlet per atom.
long read_labels(const lw::Args& a, t_atom* labels)
{
    long argc = a.argc < kMaxInlets ? a.argc : kMaxInlets;
    const t_atom* argv = a.argv;
    if (argc == 0) {
        labels[0] = lw::asym(gensym("qheader"));
        return 1;
    }
    if (argc == 1 && argv[0].a_type == A_LONG) {
        t_atom_long n = atom_getlong(&argv[0]);
        if (n < 1) {
            labels[0] = lw::asym(gensym("none"));
            return 1;
        }
        n = n < kMaxInlets ? n : kMaxInlets;
        for (t_atom_long i = 0; i < n; i++)
            labels[i] = lw::along(i);
        return n;
    }
    if (argc == 2 && argv[0].a_type == A_LONG && argv[1].a_type == A_LONG) {
        int64_t from = atom_getlong(&argv[0]), to = atom_getlong(&argv[1]);
        int64_t dir = from <= to ? 1 : -1;
        int64_t n = std::llabs(to - from) + 1;
        n = n < kMaxInlets ? n : kMaxInlets;
        for (int64_t i = 0; i < n; i++)
            labels[i] = lw::along((t_atom_long)(from + dir * i));
        return (long)n;
    }
    for (long i = 0; i < argc; i++)
        labels[i] = argv[i];
    return argc;
}

long count_inlets(const lw::Args& a)
{
    t_atom scratch[kMaxInlets];
    return read_labels(a, scratch);
}

const t_atom& label(t_qheader* x)
{
    t_atom_long i = lw::inlet(x);
    return x->labels[i >= 0 && i < x->ninlets ? i : 0];
}

// A symbol label is the selector; any other label leads a list.
void emit(t_qheader* x, t_atom* out, long n)
{
    out[0] = label(x);
    if (out[0].a_type == A_SYM)
        outlet_anything(x->outlet, atom_getsym(&out[0]), n - 1, out + 1);
    else
        outlet_list(x->outlet, nullptr, n, out);
}

// How many of `argc` members fit behind `lead` atoms, within 64 atoms and maxlistsize.
long room(t_qheader* x, long lead, long argc)
{
    t_atom_long most = x->box.maxlistsize < kMaxOut ? x->box.maxlistsize : kMaxOut;
    return (long)lw::fit(argc, most - lead);
}

void bang(t_qheader* x)
{
    t_atom out[1];
    emit(x, out, 1);
}

void one(t_qheader* x, const t_atom& a)
{
    t_atom out[2];
    out[1] = a;
    emit(x, out, 2);
}

void in_int(t_qheader* x, t_atom_long n) { one(x, lw::along(n)); }
void in_float(t_qheader* x, double f) { one(x, lw::afloat(f)); }

void in_list(t_qheader* x, t_symbol*, long argc, t_atom* argv)
{
    t_atom out[kMaxOut];
    long k = room(x, 1, argc);
    for (long i = 0; i < k; i++)
        out[1 + i] = unhex(argv[i]);
    emit(x, out, 1 + k);
}

void in_anything(t_qheader* x, t_symbol* s, long argc, t_atom* argv)
{
    t_atom out[kMaxOut];
    out[1] = unhex(lw::asym(s));
    long k = room(x, 2, argc);
    for (long i = 0; i < k; i++)
        out[2 + i] = unhex(argv[i]);
    emit(x, out, 2 + k);
}

long settable(t_qheader* x) { return (long)lw::fit(kLabels, x->box.maxlistsize); }

// An atom of another type is posted and leaves its label as it was.
void set(t_qheader* x, t_symbol*, long argc, t_atom* argv)
{
    long n = (long)lw::fit(argc, settable(x));
    for (long i = 0; i < n; i++) {
        if (lw::isnum(argv[i]) || argv[i].a_type == A_SYM)
            x->labels[i] = argv[i];
        else
            object_post(nullptr, "Invalid List Member");
    }
}

void clear(t_qheader* x)
{
    for (long i = 0; i < settable(x); i++)
        x->labels[i] = lw::along(i);
}

bool create(t_qheader* x, lw::Args& a)
{
    for (long i = 0; i < kLabels; i++)
        x->labels[i] = lw::along(i);
    if (a.argc == 0)
        object_post(nullptr, "Qheader object should have at least one argument!");
    x->ninlets = read_labels(a, x->labels);
    return true;
}

// "Prepend " and the label: an int as a sign and at most three digits, a
// symbol by its name, a float not at all.
void assist(t_qheader* x, void* b, long kind, long index, char* s)
{
    if (kind != ASSIST_INLET) {
        lw::box_assist(x, b, kind, index, s);
        return;
    }
    const t_atom& l = x->labels[index >= 0 && index < x->ninlets ? index : 0];
    if (l.a_type == A_LONG)
        gather::three_digits(s, "Prepend ", atom_getlong(&l), true, "");
    else {
        std::strcpy(s, "Prepend ");
        if (l.a_type == A_SYM)
            std::strncat(s, atom_getsym(&l)->s_name, 240);
    }
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qheader> c("qheader", "Puts each inlet's label in front of whatever arrives at that inlet.");
    c.inlet("Prepend", "Anything arriving here goes out behind this inlet's label (the label in the text).");
    c.inlets_from_args(count_inlets, "one per label: N for one int N, a to b for two ints, otherwise one per "
                                     "argument; at most 64");
    c.outlet(&t_qheader::outlet, "Qheader followed by input. ", lw::OutletKind::Any,
             "The label, then the input: a message when the label is a symbol, otherwise a list.");
    c.arg("labels", "the labels: an int N, two ints a b, or the labels themselves");
    c.listsize(lw::kDefaultListSize, lw::SizeDefault::Fixed);
    c.size_scan_limit(kMaxInlets);
    c.message("bang", bang, "Sends the label alone.", lw::at_every_inlet);
    c.message("int", in_int, "Sends the label and the number.", lw::at_every_inlet);
    c.message("float", in_float, "Sends the label and the number.", lw::at_every_inlet);
    c.message("list", in_list, "Sends the label and the members (hex literals as ints; at most 63).",
              lw::at_every_inlet);
    c.message("anything", in_anything, "Sends the label, the selector and the arguments (hex literals as ints).",
              lw::at_every_inlet);
    c.message("set", set, "Replaces labels 0, 1, 2 ... by the atoms; nothing is sent.", lw::at_every_inlet);
    c.message("clear", clear, "The labels become the ints 0, 1, 2 ....", lw::at_every_inlet);
    c.create(create);
    c.assist(assist);
    c.no_inletinfo();
    return c.finish();
}
