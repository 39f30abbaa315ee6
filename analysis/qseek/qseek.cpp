// qseek: every position at which a value or a sub-list occurs in the stored
// list, then whether it was found at all.
#include "../search.h"

namespace {

struct t_qseek {
    t_object ob;
    void* proxy;
    t_atom_long inletnum;
    t_atom_long maxlistsize;
    lw::Buffer stored;
    lw::Buffer out; // positions found; int atoms from creation on
    lw::Buffer last;
    t_atom_long wrap;
    void* found;     // left: 1 or 0
    void* positions; // right
};

t_class* cls = nullptr;

void seek(t_qseek* x, const an::Seq& s)
{
    t_atom* pos = x->out.atoms;
    t_atom_long k = 0;
    an::search(x->stored.atoms, x->stored.count, s, x->wrap != 0, an::identical, [pos, &k](t_atom_long p) {
        pos[k++].a_w.w_long = p;
        return true;
    });
    x->out.count = k;
    if (k == 0) {
        outlet_int(x->found, 0);
        return;
    }
    if (k == 1)
        outlet_int(x->positions, pos[0].a_w.w_long);
    else
        outlet_list(x->positions, nullptr, k, pos);
    outlet_int(x->found, 1);
}

void seek_last(t_qseek* x) { seek(x, an::Seq{x->last.atoms, x->last.count}); }

void value(t_qseek* x, const t_atom& a)
{
    if (lw::inlet(x)) {
        lw::buffer_copy(x->stored, x->maxlistsize, 1, &a);
        return;
    }
    lw::buffer_copy(x->last, x->maxlistsize, 1, &a);
    seek(x, an::Seq{&a, 1});
}

void in_int(t_qseek* x, t_atom_long n) { value(x, lw::along(n)); }
void in_float(t_qseek* x, double f) { value(x, lw::afloat(f)); }

void in_list(t_qseek* x, t_symbol*, long argc, t_atom* argv)
{
    if (lw::inlet(x)) {
        lw::buffer_copy(x->stored, x->maxlistsize, argc, argv);
        return;
    }
    lw::buffer_copy(x->last, x->maxlistsize, argc, argv);
    seek_last(x);
}

// A message is the last input at either inlet, so that "bang" can use it.
void in_anything(t_qseek* x, t_symbol* s, long argc, t_atom* argv)
{
    x->last.count = lw::message_copy(x->last.atoms, x->maxlistsize, s, argc, argv);
    if (lw::inlet(x))
        lw::buffer_copy(x->stored, x->maxlistsize, x->last.count, x->last.atoms);
    else
        seek_last(x);
}

void bang(t_qseek* x)
{
    if (lw::inlet(x))
        lw::buffer_copy(x->stored, x->maxlistsize, x->last.count, x->last.atoms);
    else
        seek_last(x);
}

void clear(t_qseek* x)
{
    lw::buffer_setall(x->stored, x->maxlistsize, lw::along(0));
    x->stored.count = 0;
}

void wrap(t_qseek* x, t_atom_long n) { x->wrap = n; }
void wrapon(t_qseek* x) { x->wrap = 1; }
void wrapoff(t_qseek* x) { x->wrap = 0; }

t_max_err set_size(t_qseek* x, void*, long argc, t_atom* argv)
{
    return lw::set_buffers(argc, argv, x->maxlistsize, lw::along(0), x->out, x->stored, x->last);
}

void assist(t_qseek*, void*, long kind, long index, char* s)
{
    lw::assist_texts(kind, index, s, {"data to look for.", "List to search."},
                     {"1 if found, 0 if not", "List of locations of data"});
}

void* make(t_symbol*, long argc, t_atom* argv)
{
    t_qseek* x = (t_qseek*)object_alloc(cls);
    if (!x)
        return nullptr;
    x->proxy = proxy_new(x, 1, &x->inletnum);
    x->positions = outlet_new(x, nullptr);
    x->found = intout(x);
    lw::Args a = lw::scan_args(argc, argv);
    t_atom zero = lw::along(0);
    lw::buffers_new(x->maxlistsize, a.size, zero, x->out, x->stored, x->last);
    lw::buffer_setargs(x->stored, a.size, zero, a.argc, a.argv);
    x->wrap = 0;
    return x;
}

void destroy(t_qseek* x)
{
    lw::buffers_free(x->out, x->stored, x->last);
    freeobject((t_object*)x->proxy);
}

} // namespace

LW_EXT_MAIN
{
    t_class* c = lw::class_begin("qseek", (method)make, (method)destroy, sizeof(t_qseek));
    lw::add_inputs(c, in_int, in_float, in_list);
    class_addmethod(c, (method)in_anything, "anything", A_GIMME, 0);
    class_addmethod(c, (method)bang, "bang", 0);
    class_addmethod(c, (method)clear, "clear", 0);
    class_addmethod(c, (method)wrap, "wrap", A_DEFLONG, 0);
    class_addmethod(c, (method)wrapon, "wrapon", 0);
    class_addmethod(c, (method)wrapoff, "wrapoff", 0);
    lw::add_assist(c, (method)assist);
    lw::add_sizeattr(c, calcoffset(t_qseek, maxlistsize), (method)set_size);
    lw::class_finish(c, &cls);
    return 0;
}
