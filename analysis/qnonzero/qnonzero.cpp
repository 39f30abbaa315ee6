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

void set_truth(t_qnonzero* x, long argc, const t_atom* argv)
{
    lw::Buffer& b = x->truth;
    t_atom_long k = an::fit(argc, x->maxlistsize);
    for (t_atom_long i = 0; i < k; i++)
        b.atoms[i] = lw::along(nonzero(argv[i]) ? 1 : 0);
    for (t_atom_long i = k; i < x->maxlistsize; i++)
        b.atoms[i] = lw::along(0);
    b.count = k;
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

void in_float(t_qnonzero* x, double f) { in_int(x, an::trunc_long(f)); }

// A list too short to reach the location is untrue.
void in_list(t_qnonzero* x, t_symbol*, long argc, t_atom* argv)
{
    if (lw::inlet(x)) {
        set_truth(x, argc, argv);
        return;
    }
    t_atom_long n = an::fit(argc, x->maxlistsize);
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
    t_atom_long n;
    if (lw::setter_size(argc, argv, &n))
        lw::resize_zeroed(x->maxlistsize, n, x->truth, x->out);
    return MAX_ERR_NONE;
}

void assist(t_qnonzero*, void*, long kind, long index, char* s)
{
    an::assist2(kind, index, s, "Location to test", "List to Store", "bang if non zero", "Input if untrue");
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
    t_atom zero = lw::along(0);
    x->maxlistsize = a.size;
    lw::buffer_new(x->truth, a.size, zero);
    lw::buffer_new(x->out, a.size, zero);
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
    lw::buffer_free(x->truth);
    lw::buffer_free(x->out);
    freeobject((t_object*)x->proxy);
}

} // namespace

LW_EXT_MAIN
{
    t_class* c = lw::class_begin("qnonzero", (method)make, (method)destroy, sizeof(t_qnonzero));
    class_addmethod(c, (method)in_int, "int", A_LONG, 0);
    class_addmethod(c, (method)in_float, "float", A_FLOAT, 0);
    class_addmethod(c, (method)in_list, "list", A_GIMME, 0);
    class_addmethod(c, (method)bang, "bang", 0);
    class_addmethod(c, (method)clear, "clear", 0);
    lw::add_assist(c, (method)assist);
    lw::add_sizeattr(c, calcoffset(t_qnonzero, maxlistsize), (method)set_size);
    lw::class_finish(c, &cls);
    return 0;
}
