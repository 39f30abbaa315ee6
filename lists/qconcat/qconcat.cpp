// qconcat: a fixed base list with whatever arrives appended behind it; each
// output at the left inlet uses the appended part once.
#include "listshape.h"
#include "message.h"

namespace {

struct t_qconcat {
    t_object ob;
    void* proxy;
    t_atom_long inletnum;
    t_atom_long maxlistsize;
    lw::Buffer list;
    t_atom_long base;
    t_atom_long maximum;
    void* outlet;
};

t_class* cls = nullptr;

// The maximum never passes the buffer: base + 1 is no room when the base fills it.
t_atom_long cap(const t_qconcat* x, t_atom_long n) { return n < x->maxlistsize ? n : x->maxlistsize; }
t_atom_long past_base(const t_qconcat* x) { return x->base < x->maxlistsize ? x->base + 1 : x->maxlistsize; }

t_atom_long room(const t_qconcat* x)
{
    t_atom_long r = x->maximum - x->list.count;
    return r > 0 ? r : 0;
}

void put(t_qconcat* x, long argc, const t_atom* argv)
{
    t_atom_long k = listshape::fit(argc, room(x));
    t_atom* dst = x->list.atoms + x->list.count;
    for (t_atom_long i = 0; i < k; i++)
        dst[i] = argv[i];
    x->list.count += k;
}

void send(t_qconcat* x)
{
    if (x->list.count == 0)
        outlet_list(x->outlet, nullptr, 0, x->list.atoms);
    else
        lw::out_single_or_list(x->outlet, x->list.count, x->list.atoms);
}

void send_and_cut(t_qconcat* x)
{
    send(x);
    if (x->list.count > x->base)
        x->list.count = x->base;
}

void appended(t_qconcat* x)
{
    if (lw::inlet(x) == 0)
        send_and_cut(x);
}

void in_list(t_qconcat* x, t_symbol*, long argc, t_atom* argv)
{
    put(x, argc, argv);
    appended(x);
}

void in_int(t_qconcat* x, t_atom_long n) { lw::as_list(x, in_list, lw::along(n)); }
void in_float(t_qconcat* x, double f) { lw::as_list(x, in_list, lw::afloat(f)); }

void in_anything(t_qconcat* x, t_symbol* s, long argc, t_atom* argv)
{
    x->list.count += lw::message_copy(x->list.atoms + x->list.count, room(x), s, argc, argv);
    appended(x);
}

void bang(t_qconcat* x)
{
    if (lw::inlet(x) == 0)
        send_and_cut(x);
    else
        send(x);
}

void set(t_qconcat* x, t_symbol*, long argc, t_atom* argv)
{
    lw::buffer_copy(x->list, x->maxlistsize, argc, argv);
    x->base = x->list.count;
    if (x->maximum <= x->base)
        x->maximum = past_base(x);
}

void maximum(t_qconcat* x, t_atom_long n)
{
    t_atom_long m = cap(x, n);
    x->maximum = m > x->base ? m : past_base(x);
}

void clear(t_qconcat* x) { x->list.count = x->base; }

t_max_err set_size(t_qconcat* x, void*, long argc, t_atom* argv)
{
    t_atom_long n;
    if (lw::setter_size(argc, argv, &n)) {
        lw::buffer_resize(x->list, x->maxlistsize, n, lw::along(0));
        x->maxlistsize = n;
        x->maximum = n;
        if (x->base > n)
            x->base = n;
    }
    return MAX_ERR_NONE;
}

void assist(t_qconcat*, void*, long kind, long index, char* s)
{
    lw::assist_common(kind, index, s, "Add to list and output", "Add to list without Output", "Linked Lists");
}

void* make(t_symbol*, long argc, t_atom* argv)
{
    t_qconcat* x = (t_qconcat*)object_alloc(cls);
    if (!x)
        return nullptr;
    x->proxy = proxy_new(x, 1, &x->inletnum);
    x->outlet = outlet_new(x, nullptr);
    lw::Args a = lw::scan_args(argc, argv);
    lw::buffers_new(x->maxlistsize, a.size, lw::along(0), x->list);
    x->base = lw::buffer_copy(x->list, a.size, a.argc, a.argv);
    x->maximum = a.size;
    return x;
}

void destroy(t_qconcat* x)
{
    lw::buffer_free(x->list);
    freeobject((t_object*)x->proxy);
}

} // namespace

LW_EXT_MAIN
{
    t_class* c = lw::class_begin("qconcat", (method)make, (method)destroy, sizeof(t_qconcat));
    lw::add_inputs(c, in_int, in_float, in_list);
    class_addmethod(c, (method)in_list, "symbol", A_GIMME, 0);
    class_addmethod(c, (method)in_anything, "anything", A_GIMME, 0);
    class_addmethod(c, (method)bang, "bang", 0);
    class_addmethod(c, (method)set, "set", A_GIMME, 0);
    class_addmethod(c, (method)maximum, "maximum", A_DEFLONG, 0);
    class_addmethod(c, (method)clear, "clear", 0);
    lw::add_assist(c, (method)assist);
    lw::add_sizeattr(c, calcoffset(t_qconcat, maxlistsize), (method)set_size);
    lw::class_finish(c, &cls);
    return 0;
}
