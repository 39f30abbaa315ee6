// qnovelty: input that differs from the reference goes left (and may become
// the new reference), input equal to it goes right.
#include "../search.h"

namespace {

struct t_qnovelty {
    t_object ob;
    void* proxy;
    t_atom_long inletnum;
    t_atom_long maxlistsize;
    lw::Buffer ref;
    lw::Buffer out;
    t_atom_long lock;
    void* differ; // left
    void* same;   // right
};

t_class* cls = nullptr;

// Equal to the reference; otherwise the input becomes the reference unless
// locked.
bool is_same(t_qnovelty* x, t_atom_long n, const t_atom* argv)
{
    if (an::same_list(x->ref, n, argv))
        return true;
    if (!x->lock)
        lw::buffer_copy(x->ref, x->maxlistsize, n, argv);
    return false;
}

void in_int(t_qnovelty* x, t_atom_long n)
{
    t_atom a = lw::along(n);
    if (lw::inlet(x))
        lw::buffer_copy(x->ref, x->maxlistsize, 1, &a);
    else
        outlet_int(is_same(x, 1, &a) ? x->same : x->differ, n);
}

void in_float(t_qnovelty* x, double f)
{
    t_atom a = lw::afloat(f);
    if (lw::inlet(x))
        lw::buffer_copy(x->ref, x->maxlistsize, 1, &a);
    else
        outlet_float(is_same(x, 1, &a) ? x->same : x->differ, a.a_w.w_float);
}

void in_list(t_qnovelty* x, t_symbol*, long argc, t_atom* argv)
{
    if (lw::inlet(x)) {
        lw::buffer_copy(x->ref, x->maxlistsize, argc, argv);
        return;
    }
    t_atom_long n = an::fit(argc, x->maxlistsize);
    if (is_same(x, n, argv)) {
        lw::buffer_copy(x->out, x->maxlistsize, n, argv);
        outlet_list(x->same, nullptr, x->out.count, x->out.atoms);
    } else
        outlet_list(x->differ, nullptr, n, argv);
}

// At either inlet. Nothing to show when the reference is empty or holds the
// empty atom of "clear", which has no value to send.
void bang(t_qnovelty* x)
{
    const lw::Buffer& r = x->ref;
    if (r.count == 0 || (r.count == 1 && r.atoms[0].a_type == A_NOTHING))
        return;
    outlet_list(x->differ, nullptr, r.count, r.atoms);
}

void lock(t_qnovelty* x, t_atom_long n) { x->lock = n; }

void reset(t_qnovelty* x, t_atom_long)
{
    x->ref.count = 0;
    x->lock = 0;
}

void clear(t_qnovelty* x)
{
    t_atom none = an::none();
    lw::buffer_copy(x->ref, x->maxlistsize, 1, &none);
}

t_max_err set_size(t_qnovelty* x, void*, long argc, t_atom* argv)
{
    t_atom_long n;
    if (lw::setter_size(argc, argv, &n))
        lw::resize_zeroed(x->maxlistsize, n, x->ref, x->out);
    return MAX_ERR_NONE;
}

void assist(t_qnovelty*, void*, long kind, long index, char* s)
{
    an::assist2(kind, index, s, "Data to test", "list to test against", "list if different ", "list if same");
}

void* make(t_symbol*, long argc, t_atom* argv)
{
    t_qnovelty* x = (t_qnovelty*)object_alloc(cls);
    if (!x)
        return nullptr;
    x->proxy = proxy_new(x, 1, &x->inletnum);
    x->same = outlet_new(x, nullptr);
    x->differ = outlet_new(x, nullptr);
    lw::Args a = lw::scan_args(argc, argv);
    t_atom zero = lw::along(0);
    x->maxlistsize = a.size;
    lw::buffer_new(x->ref, a.size, zero);
    lw::buffer_new(x->out, a.size, zero);
    lw::buffer_copy(x->ref, a.size, a.argc, a.argv);
    x->lock = a.argc > 0 ? 1 : 0;
    return x;
}

void destroy(t_qnovelty* x)
{
    lw::buffer_free(x->ref);
    lw::buffer_free(x->out);
    freeobject((t_object*)x->proxy);
}

} // namespace

LW_EXT_MAIN
{
    t_class* c = lw::class_begin("qnovelty", (method)make, (method)destroy, sizeof(t_qnovelty));
    class_addmethod(c, (method)in_int, "int", A_LONG, 0);
    class_addmethod(c, (method)in_float, "float", A_FLOAT, 0);
    class_addmethod(c, (method)in_list, "list", A_GIMME, 0);
    class_addmethod(c, (method)bang, "bang", 0);
    class_addmethod(c, (method)lock, "lock", A_DEFLONG, 0);
    class_addmethod(c, (method)reset, "reset", A_DEFLONG, 0);
    class_addmethod(c, (method)clear, "clear", 0);
    lw::add_assist(c, (method)assist, false);
    lw::add_sizeattr(c, calcoffset(t_qnovelty, maxlistsize), (method)set_size);
    lw::class_finish(c, &cls);
    return 0;
}
