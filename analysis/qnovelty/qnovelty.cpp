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
    if (search::same_list(x->ref, n, argv))
        return true;
    if (!x->lock)
        lw::buffer_copy(x->ref, x->maxlistsize, n, argv);
    return false;
}

void value(t_qnovelty* x, t_atom a)
{
    if (lw::inlet(x))
        lw::buffer_copy(x->ref, x->maxlistsize, 1, &a);
    else
        lw::out_atom(is_same(x, 1, &a) ? x->same : x->differ, a);
}

void in_int(t_qnovelty* x, t_atom_long n) { value(x, lw::along(n)); }
void in_float(t_qnovelty* x, double f) { value(x, lw::afloat(f)); }

void in_list(t_qnovelty* x, t_symbol*, long argc, t_atom* argv)
{
    if (lw::inlet(x)) {
        lw::buffer_copy(x->ref, x->maxlistsize, argc, argv);
        return;
    }
    t_atom_long n = search::fit(argc, x->maxlistsize);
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
    t_atom none = lw::anothing();
    lw::buffer_copy(x->ref, x->maxlistsize, 1, &none);
}

t_max_err set_size(t_qnovelty* x, void*, long argc, t_atom* argv)
{
    return lw::set_buffers(argc, argv, x->maxlistsize, lw::along(0), x->ref, x->out);
}

void assist(t_qnovelty*, void*, long kind, long index, char* s)
{
    lw::assist_texts(kind, index, s, {"Data to test", "list to test against"}, {"list if different ", "list if same"});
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
    lw::buffers_new(x->maxlistsize, a.size, lw::along(0), x->ref, x->out);
    lw::buffer_copy(x->ref, a.size, a.argc, a.argv);
    x->lock = a.argc > 0 ? 1 : 0;
    return x;
}

void destroy(t_qnovelty* x)
{
    lw::buffers_free(x->ref, x->out);
    freeobject((t_object*)x->proxy);
}

} // namespace

LW_EXT_MAIN
{
    t_class* c = lw::class_begin("qnovelty", (method)make, (method)destroy, sizeof(t_qnovelty));
    lw::add_inputs(c, in_int, in_float, in_list);
    class_addmethod(c, (method)bang, "bang", 0);
    class_addmethod(c, (method)lock, "lock", A_DEFLONG, 0);
    class_addmethod(c, (method)reset, "reset", A_DEFLONG, 0);
    class_addmethod(c, (method)clear, "clear", 0);
    lw::add_assist(c, (method)assist, false);
    lw::add_sizeattr(c, calcoffset(t_qnovelty, maxlistsize), (method)set_size);
    lw::class_finish(c, &cls);
    return 0;
}
