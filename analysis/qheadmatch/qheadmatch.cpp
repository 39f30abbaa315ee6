// qheadmatch: a list whose first members match the stored header goes left,
// any other right. Header members may be typed as hexadecimal symbols (F0h).
#include "../probe.h"
#include "hexsym.h"

namespace {

struct t_qheadmatch {
    lw::Box box;
    lw::Buffer header;
    lw::Buffer out;
    void* match;   // left
    void* nomatch; // right
};

// A symbol whose third character is 'h' stands for the byte its first two
// characters spell; shorter symbols are left alone rather than read past
// their end.
t_atom header_atom(const t_atom& a)
{
    if (a.a_type != A_SYM)
        return a;
    const char* s = atom_getsym(&a)->s_name;
    if (s[0] && s[1] && s[2] == 'h')
        return lw::along(lw::hex_pair(s));
    return a;
}

void set_header(t_qheadmatch* x, long argc, const t_atom* argv)
{
    t_atom_long k = lw::fit(argc, x->box.maxlistsize);
    for (t_atom_long i = 0; i < k; i++)
        x->header.atoms[i] = header_atom(argv[i]);
    x->header.count = k;
}

bool member_matches(const t_atom& in, const t_atom& h)
{
    if (in.a_type == A_SYM || h.a_type == A_SYM)
        return true;
    if (in.a_type == A_FLOAT && h.a_type == A_LONG) // compared exactly, so no float is too large to test
        return std::trunc((double)in.a_w.w_float) == (double)h.a_w.w_long;
    if (in.a_type == A_FLOAT && h.a_type == A_FLOAT)
        return in.a_w.w_float == h.a_w.w_float;
    if (in.a_type == A_LONG && h.a_type == A_LONG)
        return in.a_w.w_long == h.a_w.w_long;
    if (in.a_type == A_LONG && h.a_type == A_FLOAT)
        return (double)in.a_w.w_long == (double)h.a_w.w_float;
    return false;
}

bool head_matches(const lw::Buffer& h, t_atom_long n, const t_atom* argv)
{
    if (n < h.count)
        return false;
    for (t_atom_long i = 0; i < h.count; i++)
        if (!member_matches(argv[i], h.atoms[i]))
            return false;
    return true;
}

// A single value matches only a one-member header of its own type and value.
bool single_matches(const lw::Buffer& h, const t_atom& a)
{
    return h.count == 1 && h.atoms[0].a_type == a.a_type && member_matches(a, h.atoms[0]);
}

void value(t_qheadmatch* x, t_atom a)
{
    if (single_matches(x->header, a))
        lw::out_atom(x->match, a);
    else
        outlet_list(x->nomatch, nullptr, 1, &a);
}

void in_int(t_qheadmatch* x, t_atom_long n) { value(x, lw::along(n)); }
void in_float(t_qheadmatch* x, double f) { value(x, lw::afloat(f)); }

// The right inlet: a number is a one-member header, a list is read as a header.
void store_atom(t_qheadmatch* x, long, const t_atom& a) { lw::buffer_copy(x->header, x->box.maxlistsize, 1, &a); }
void store_list(t_qheadmatch* x, long, long argc, t_atom* argv) { set_header(x, argc, argv); }

void in_list(t_qheadmatch* x, t_symbol*, long argc, t_atom* argv)
{
    t_atom_long n = lw::fit(argc, x->box.maxlistsize);
    if (head_matches(x->header, n, argv)) {
        outlet_list(x->match, nullptr, n, argv);
        return;
    }
    lw::buffer_copy(x->out, x->box.maxlistsize, n, argv);
    outlet_list(x->nomatch, nullptr, x->out.count, x->out.atoms);
}

// At either inlet; an empty header goes out as an empty list.
void bang(t_qheadmatch* x) { outlet_list(x->match, nullptr, x->header.count, x->header.atoms); }


bool create(t_qheadmatch* x, lw::Args& a)
{
    set_header(x, a.argc, a.argv);
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qheadmatch> c("qheadmatch", "Sends a list whose first members match the stored header out of the "
                                             "left outlet, any other out of the right.");
    c.arg("list", "the header");
    probe::Family<t_qheadmatch> f(c, &t_qheadmatch::header, lw::along(0));
    f.probe_inlet("List to test", "A number or list tested against the header.");
    f.store_with("List to Store", store_atom, store_list,
                 "The header; members may be hexadecimal symbols such as F0h, read as the byte they spell.");
    c.outlet(&t_qheadmatch::match, "List if headers match");
    c.outlet(&t_qheadmatch::nomatch, "List if no match");
    c.listsize();
    c.buffer(&t_qheadmatch::out, lw::along(0));
    c.create(create);
    f.inputs(in_int, in_float, in_list, "Tests the number or list against the header.");
    c.message("bang", bang, "Sends the header out of the left outlet.", lw::at_every_inlet);
    f.clear("Sets every header member to 0.");
    return c.finish();
}
