// qgrow: a list built item by item, read back from any position (wrapping)
// and cut anywhere.
#include "listshape.h"

#include <cstdint>
#include <cstring>

namespace {

struct t_qgrow {
    t_object ob;
    void* proxy;
    t_atom_long inletnum;
    t_atom_long maxlistsize;
    lw::Buffer list;
    lw::Buffer out;
    lw::Buffer deleted;
    t_atom_long next;
    void* outlist;
    void* outempty;
    void* outdeleted;
};

t_class* cls = nullptr;

// An input that does not fit is refused whole, so the list stays as it was.
bool room_for(t_qgrow* x, long n)
{
    if ((int64_t)x->list.count + n <= (int64_t)x->maxlistsize)
        return true;
    object_post(nullptr, "too much data for Qgrow");
    return false;
}

void send_whole(t_qgrow* x)
{
    x->next = 0;
    if (x->list.count == 0)
        outlet_bang(x->outempty);
    else
        lw::out_single_or_list(x->outlist, x->list.count, x->list.atoms);
}

void append(t_qgrow* x, long argc, const t_atom* argv)
{
    if (room_for(x, argc) && argc > 0) {
        // a list fed back from our own outlet is read from the part not written
        std::memmove(x->list.atoms + x->list.count, argv, (size_t)argc * sizeof(t_atom));
        x->list.count += (t_atom_long)argc;
    }
    if (lw::inlet(x) == 0)
        send_whole(x);
}

void in_list(t_qgrow* x, t_symbol*, long argc, t_atom* argv) { append(x, argc, argv); }
void in_int(t_qgrow* x, t_atom_long n) { lw::as_list(x, in_list, lw::along(n)); }
void in_float(t_qgrow* x, double f) { lw::as_list(x, in_list, lw::afloat(f)); }

void bang(t_qgrow* x) { send_whole(x); }

void get(t_qgrow* x, t_atom_long i, t_atom_long n)
{
    t_atom_long len = x->list.count;
    if (i < 0 || i >= len) {
        outlet_bang(x->outempty);
        return;
    }
    if (n > x->maxlistsize)
        n = x->maxlistsize;
    if (n < 1)
        n = 1;
    t_atom_long pos = i;
    for (t_atom_long k = 0; k < n; k++) {
        x->out.atoms[k] = x->list.atoms[pos];
        if (++pos >= len)
            pos = 0;
    }
    x->out.count = n;
    x->next = pos;
    lw::out_single_or_list(x->outlist, n, x->out.atoms);
}

void next(t_qgrow* x, t_atom_long n) { get(x, x->next, n); }

void cut(t_qgrow* x, int64_t i, int64_t n)
{
    t_atom_long len = x->list.count;
    if (len == 0 || i < 0 || i >= len || n < 0)
        return;
    if (n == 0)
        n = 1;
    if (i + n > len)
        n = len - i;
    t_atom* a = x->list.atoms;
    std::memcpy(x->deleted.atoms, a + i, (size_t)n * sizeof(t_atom));
    x->deleted.count = (t_atom_long)n;
    std::memmove(a + i, a + i + n, (size_t)(len - i - n) * sizeof(t_atom));
    x->list.count = (t_atom_long)(len - n);
    listshape::zero(a, x->list.count, len);
    x->next = 0;
    lw::out_single_or_list(x->outdeleted, x->deleted.count, x->deleted.atoms);
}

void del(t_qgrow* x, t_atom_long i, t_atom_long n) { cut(x, i, n); }

void drop(t_qgrow* x, t_atom_long n)
{
    int64_t i = (int64_t)x->list.count - n;
    cut(x, i < 0 ? 0 : i, n);
}

void clear(t_qgrow* x)
{
    listshape::zero(x->list.atoms, 0, x->maxlistsize);
    x->list.count = 0;
    x->next = 0;
}

t_max_err set_size(t_qgrow* x, void*, long argc, t_atom* argv)
{
    return lw::set_buffers(argc, argv, x->maxlistsize, lw::along(0), x->list, x->out, x->deleted);
}

void assist(t_qgrow*, void*, long kind, long index, char* s)
{
    lw::assist_texts(kind, index, s, {"Add to list and output", "Add to list"},
                     {"List", "bang when Qgrow empty", "Items deleted or dropped"});
}

void* make(t_symbol*, long argc, t_atom* argv)
{
    t_qgrow* x = (t_qgrow*)object_alloc(cls);
    if (!x)
        return nullptr;
    x->proxy = proxy_new(x, 1, &x->inletnum);
    x->outdeleted = outlet_new(x, nullptr);
    x->outempty = outlet_new(x, nullptr);
    x->outlist = outlet_new(x, nullptr);
    lw::Args a = lw::scan_args(argc, argv);
    lw::buffers_new(x->maxlistsize, a.size, lw::along(0), x->list, x->out, x->deleted);
    lw::buffer_copy(x->list, a.size, a.argc, a.argv);
    x->next = 0;
    object_post(nullptr, "OK so far");
    return x;
}

void destroy(t_qgrow* x)
{
    lw::buffers_free(x->list, x->out, x->deleted);
    freeobject((t_object*)x->proxy);
}

} // namespace

LW_EXT_MAIN
{
    t_class* c = lw::class_begin("qgrow", (method)make, (method)destroy, sizeof(t_qgrow));
    lw::add_inputs(c, in_int, in_float, in_list);
    class_addmethod(c, (method)bang, "bang", 0);
    class_addmethod(c, (method)get, "get", A_DEFLONG, A_DEFLONG, 0);
    class_addmethod(c, (method)next, "next", A_DEFLONG, 0);
    class_addmethod(c, (method)del, "delete", A_DEFLONG, A_DEFLONG, 0);
    class_addmethod(c, (method)drop, "drop", A_DEFLONG, 0);
    class_addmethod(c, (method)clear, "clear", 0);
    lw::add_assist(c, (method)assist);
    lw::add_sizeattr(c, calcoffset(t_qgrow, maxlistsize), (method)set_size);
    lw::class_finish(c, &cls);
    return 0;
}
