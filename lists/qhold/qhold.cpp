// qhold: keeps one list (or message) and sends it on demand.
#include "listshape.h"
#include "message.h"

namespace {

struct t_qhold {
    t_object ob;
    void* proxy;
    t_atom_long inletnum;
    t_atom_long maxlistsize;
    lw::Buffer list;
    void* outlet;
};

t_class* cls = nullptr;

void send(t_qhold* x) { lw::out_single_or_list(x->outlet, x->list.count, x->list.atoms); }

void stored(t_qhold* x)
{
    if (lw::inlet(x) == 0)
        send(x);
}

void in_list(t_qhold* x, t_symbol*, long argc, t_atom* argv)
{
    lw::buffer_copy(x->list, x->maxlistsize, argc, argv);
    stored(x);
}

void in_int(t_qhold* x, t_atom_long n) { lw::as_list(x, in_list, lw::along(n)); }
void in_float(t_qhold* x, double f) { lw::as_list(x, in_list, lw::afloat(f)); }

void in_anything(t_qhold* x, t_symbol* s, long argc, t_atom* argv)
{
    x->list.count = lw::message_copy(x->list.atoms, x->maxlistsize, s, argc, argv);
    stored(x);
}

void bang(t_qhold* x) { send(x); }

void get(t_qhold* x, t_atom_long i)
{
    if (i >= 0 && i < x->list.count)
        lw::out_atom(x->outlet, x->list.atoms[i]);
}

void set(t_qhold* x, t_symbol*, long argc, t_atom* argv)
{
    // the index must be a number; a symbol names no position
    if (argc < 1 || !lw::isnum(argv[0]))
        return;
    t_atom_long i = atom_getlong(&argv[0]);
    if (i >= 0 && i < x->list.count)
        x->list.atoms[i] = argc > 1 ? argv[1] : lw::along(0);
}

void clear(t_qhold* x)
{
    listshape::zero(x->list.atoms, 0, x->maxlistsize);
    x->list.count = 0;
}

t_max_err set_size(t_qhold* x, void*, long argc, t_atom* argv)
{
    return lw::set_buffers(argc, argv, x->maxlistsize, lw::along(0), x->list);
}

void assist(t_qhold*, void*, long kind, long index, char* s)
{
    lw::assist_common(kind, index, s, "Output list and store", "Store List", "List");
}

void* make(t_symbol*, long argc, t_atom* argv)
{
    t_qhold* x = (t_qhold*)object_alloc(cls);
    if (!x)
        return nullptr;
    x->proxy = proxy_new(x, 1, &x->inletnum);
    x->outlet = outlet_new(x, nullptr);
    lw::Args a = lw::scan_args(argc, argv);
    lw::buffers_new(x->maxlistsize, a.size, lw::along(0), x->list);
    lw::buffer_copy(x->list, a.size, a.argc, a.argv);
    return x;
}

void destroy(t_qhold* x)
{
    lw::buffer_free(x->list);
    freeobject((t_object*)x->proxy);
}

} // namespace

LW_EXT_MAIN
{
    t_class* c = lw::class_begin("qhold", (method)make, (method)destroy, sizeof(t_qhold));
    lw::add_inputs(c, in_int, in_float, in_list);
    class_addmethod(c, (method)in_anything, "anything", A_GIMME, 0);
    class_addmethod(c, (method)bang, "bang", 0);
    class_addmethod(c, (method)get, "get", A_DEFLONG, 0);
    class_addmethod(c, (method)set, "set", A_GIMME, 0);
    class_addmethod(c, (method)clear, "clear", 0);
    lw::add_assist(c, (method)assist);
    lw::add_sizeattr(c, calcoffset(t_qhold, maxlistsize), (method)set_size);
    lw::class_finish(c, &cls);
    return 0;
}
