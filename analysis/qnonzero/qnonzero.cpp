// qnonzero: truth tests of a location, in a stored list of truth values or in
// an incoming list.
#include "../search.h"

namespace {

struct t_qnonzero {
    t_object ob;
    void* proxy;
    t_atom_long inletnum;
    t_atom_long maxlistsize;
    lw::Buffer truth; // int 1 or 0, 0 beyond the count
    lw::Buffer out;
    t_atom_long location; // the index tested in incoming lists
    t_atom_long current;  // the index last tested by an int, advanced by "bang"
    void* nonzero;        // left
    void* untrue;         // right
};

t_class* cls = nullptr;

bool nonzero(const t_atom& a)
{
    return (a.a_type == A_LONG && a.a_w.w_long != 0) || (a.a_type == A_FLOAT && a.a_w.w_float != 0.0f);
}

t_atom truth_atom(const t_atom& a) { return lw::along(nonzero(a) ? 1 : 0); }

void set_truth(t_qnonzero* x, long argc, const t_atom* argv)
{
    lw::buffer_setlist_as(x->truth, x->maxlistsize, lw::along(0), argc, argv, truth_atom);
}

t_atom_long clip_location(t_qnonzero* x, t_atom_long v)
{
    if (v < 0)
        return 0;
    return v > x->maxlistsize ? x->maxlistsize : v;
}

bool is_true(t_qnonzero* x, t_atom_long i) { return x->truth.atoms[i].a_w.w_long == 1; }

void test_index(t_qnonzero* x, t_atom_long i)
{
    x->current = i;
    if (i < 0 || i >= x->maxlistsize)
        return;
    if (is_true(x, i))
        outlet_bang(x->nonzero);
    else
        outlet_int(x->untrue, i);
}

void in_int(t_qnonzero* x, t_atom_long n)
{
    if (lw::inlet(x))
        x->location = clip_location(x, n);
    else
        test_index(x, n);
}

void in_float(t_qnonzero* x, double f) { in_int(x, search::trunc_long(f)); }

// A list too short to reach the location is untrue.
void in_list(t_qnonzero* x, t_symbol*, long argc, t_atom* argv)
{
    if (lw::inlet(x)) {
        set_truth(x, argc, argv);
        return;
    }
    t_atom_long n = search::fit(argc, x->maxlistsize);
    t_atom_long loc = x->location;
    if (loc < n && argv[loc].a_type == A_LONG && argv[loc].a_w.w_long == 1) {
        outlet_bang(x->nonzero);
        return;
    }
    lw::buffer_copy(x->out, x->maxlistsize, n, argv);
    outlet_list(x->untrue, nullptr, x->out.count, x->out.atoms);
}

// Steps on, back to 0 at the end of the truth list; a location left outside
// the list by an int also starts again at 0.
void bang(t_qnonzero* x)
{
    if (lw::inlet(x))
        return;
    int64_t next = (int64_t)x->current + 1;
    if (next < 0 || next >= x->truth.count)
        next = 0;
    x->current = (t_atom_long)next;
    if (x->current < x->maxlistsize && is_true(x, x->current))
        outlet_bang(x->nonzero);
}

void clear(t_qnonzero* x)
{
    for (t_atom_long i = 0; i < x->maxlistsize; i++)
        x->truth.atoms[i] = lw::along(0);
}

t_max_err set_size(t_qnonzero* x, void*, long argc, t_atom* argv)
{
    return lw::set_buffers(argc, argv, x->maxlistsize, lw::along(0), x->truth, x->out);
}

void assist(t_qnonzero*, void*, long kind, long index, char* s)
{
    lw::assist_texts(kind, index, s, {"Location to test", "List to Store"}, {"bang if non zero", "Input if untrue"});
}

void* make(t_symbol*, long argc, t_atom* argv)
{
    t_qnonzero* x = (t_qnonzero*)object_alloc(cls);
    if (!x)
        return nullptr;
    x->proxy = proxy_new(x, 1, &x->inletnum);
    x->untrue = outlet_new(x, nullptr);
    x->nonzero = outlet_new(x, nullptr);
    lw::Args a = lw::scan_args(argc, argv);
    lw::buffers_new(x->maxlistsize, a.size, lw::along(0), x->truth, x->out);
    x->location = 0;
    x->current = 0;
    if (a.argc == 1) {
        x->location = clip_location(x, atom_getlong(&a.argv[0]));
        x->truth.count = a.size > 0 ? 1 : 0;
    } else if (a.argc > 1)
        set_truth(x, a.argc, a.argv);
    return x;
}

void destroy(t_qnonzero* x)
{
    lw::buffers_free(x->truth, x->out);
    freeobject((t_object*)x->proxy);
}

} // namespace

LW_EXT_MAIN
{
    t_class* c = lw::class_begin("qnonzero", (method)make, (method)destroy, sizeof(t_qnonzero));
    lw::add_inputs(c, in_int, in_float, in_list);
    class_addmethod(c, (method)bang, "bang", 0);
    class_addmethod(c, (method)clear, "clear", 0);
    lw::add_assist(c, (method)assist);
    lw::add_sizeattr(c, calcoffset(t_qnonzero, maxlistsize), (method)set_size);
    lw::class_finish(c, &cls);
    return 0;
}
