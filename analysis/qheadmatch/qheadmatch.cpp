// qheadmatch: a list whose first members match the stored header goes left,
// any other right. Header members may be typed as hexadecimal symbols (F0h).
#include "../search.h"
#include "hexsym.h"

namespace {

struct t_qheadmatch {
    t_object ob;
    void* proxy;
    t_atom_long inletnum;
    t_atom_long maxlistsize;
    lw::Buffer header;
    lw::Buffer out;
    void* match;   // left
    void* nomatch; // right
};

t_class* cls = nullptr;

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
    t_atom_long k = search::fit(argc, x->maxlistsize);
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
    if (lw::inlet(x))
        lw::buffer_copy(x->header, x->maxlistsize, 1, &a);
    else if (single_matches(x->header, a))
        lw::out_atom(x->match, a);
    else
        outlet_list(x->nomatch, nullptr, 1, &a);
}

void in_int(t_qheadmatch* x, t_atom_long n) { value(x, lw::along(n)); }
void in_float(t_qheadmatch* x, double f) { value(x, lw::afloat(f)); }

void in_list(t_qheadmatch* x, t_symbol*, long argc, t_atom* argv)
{
    if (lw::inlet(x)) {
        set_header(x, argc, argv);
        return;
    }
    t_atom_long n = search::fit(argc, x->maxlistsize);
    if (head_matches(x->header, n, argv)) {
        outlet_list(x->match, nullptr, n, argv);
        return;
    }
    lw::buffer_copy(x->out, x->maxlistsize, n, argv);
    outlet_list(x->nomatch, nullptr, x->out.count, x->out.atoms);
}

// At either inlet; an empty header goes out as an empty list.
void bang(t_qheadmatch* x) { outlet_list(x->match, nullptr, x->header.count, x->header.atoms); }

void clear(t_qheadmatch* x) { lw::buffer_setall(x->header, x->maxlistsize, lw::along(0)); }

t_max_err set_size(t_qheadmatch* x, void*, long argc, t_atom* argv)
{
    return lw::set_buffers(argc, argv, x->maxlistsize, lw::along(0), x->header, x->out);
}

void assist(t_qheadmatch*, void*, long kind, long index, char* s)
{
    lw::assist_texts(kind, index, s, {"List to test", "List to Store"}, {"List if headers match", "List if no match"});
}

void* make(t_symbol*, long argc, t_atom* argv)
{
    t_qheadmatch* x = (t_qheadmatch*)object_alloc(cls);
    if (!x)
        return nullptr;
    x->proxy = proxy_new(x, 1, &x->inletnum);
    x->nomatch = outlet_new(x, nullptr);
    x->match = outlet_new(x, nullptr);
    lw::Args a = lw::scan_args(argc, argv);
    lw::buffers_new(x->maxlistsize, a.size, lw::along(0), x->header, x->out);
    set_header(x, a.argc, a.argv);
    return x;
}

void destroy(t_qheadmatch* x)
{
    lw::buffers_free(x->header, x->out);
    freeobject((t_object*)x->proxy);
}

} // namespace

LW_EXT_MAIN
{
    t_class* c = lw::class_begin("qheadmatch", (method)make, (method)destroy, sizeof(t_qheadmatch));
    lw::add_inputs(c, in_int, in_float, in_list);
    class_addmethod(c, (method)bang, "bang", 0);
    class_addmethod(c, (method)clear, "clear", 0);
    lw::add_assist(c, (method)assist);
    lw::add_sizeattr(c, calcoffset(t_qheadmatch, maxlistsize), (method)set_size);
    lw::class_finish(c, &cls);
    return 0;
}
