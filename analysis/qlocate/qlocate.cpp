// qlocate: every position of a target sub-list in the stored list, with a
// wildcard atom of the author's choosing; a target not found is passed on.
#include "../search.h"

namespace {

struct t_qlocate {
    t_object ob;
    void* proxy;
    t_atom_long inletnum;
    t_atom_long maxlistsize;
    lw::Buffer stored;
    lw::Buffer target;    // the last left input
    lw::Buffer positions; // int atoms from creation on
    t_atom wildcard;      // type A_NOTHING: none
    t_atom_long nowrap;
    void* found;    // left
    void* notfound; // right
};

t_class* cls = nullptr;

bool same_value(const t_atom& a, const t_atom& b)
{
    if (a.a_type == A_FLOAT)
        return a.a_w.w_float == b.a_w.w_float;
    return a.a_w.w_long == b.a_w.w_long;
}

// Collects the positions and sends them; false when there are none.
bool locate(t_qlocate* x, const search::Seq& s, bool wrap)
{
    const t_atom w = x->wildcard;
    auto match = [w](const t_atom& t, const t_atom& st) {
        if (w.a_type != A_NOTHING && t.a_type == w.a_type && same_value(t, w))
            return true;
        return st.a_type == t.a_type && same_value(t, st);
    };
    t_atom* pos = x->positions.atoms;
    t_atom_long k = 0;
    search::search(x->stored.atoms, x->stored.count, s, wrap, match, [pos, &k](t_atom_long p) {
        pos[k++].a_w.w_long = p;
        return true;
    });
    x->positions.count = k;
    if (k > 0)
        outlet_list(x->found, nullptr, k, pos);
    return k > 0;
}

void value(t_qlocate* x, t_atom a)
{
    if (lw::inlet(x)) {
        lw::buffer_copy(x->stored, x->maxlistsize, 1, &a);
        return;
    }
    lw::buffer_copy(x->target, x->maxlistsize, 1, &a);
    if (!locate(x, search::Seq{&a, 1}, false))
        outlet_list(x->notfound, nullptr, 1, &a);
}

void in_int(t_qlocate* x, t_atom_long n) { value(x, lw::along(n)); }
void in_float(t_qlocate* x, double f) { value(x, lw::afloat(f)); }

void in_list(t_qlocate* x, t_symbol*, long argc, t_atom* argv)
{
    if (lw::inlet(x)) {
        lw::buffer_copy(x->stored, x->maxlistsize, argc, argv);
        return;
    }
    lw::Buffer& b = x->target;
    lw::buffer_copy(b, x->maxlistsize, argc, argv);
    if (!locate(x, search::Seq{b.atoms, b.count}, x->nowrap == 0))
        outlet_list(x->notfound, nullptr, b.count, b.atoms);
}

void in_anything(t_qlocate* x, t_symbol* s, long argc, t_atom* argv)
{
    if (lw::inlet(x)) {
        x->stored.count = lw::message_copy(x->stored.atoms, x->maxlistsize, s, argc, argv);
        return;
    }
    lw::Buffer& b = x->target;
    b.count = lw::message_copy(b.atoms, x->maxlistsize, s, argc, argv);
    if (locate(x, search::Seq{b.atoms, b.count}, x->nowrap == 0))
        return;
    if (b.count > 0)
        outlet_anything(x->notfound, s, b.count - 1, b.atoms + 1);
    else
        outlet_list(x->notfound, nullptr, 0, b.atoms);
}

// The last target again, never wrapping.
void bang(t_qlocate* x)
{
    if (lw::inlet(x))
        return;
    lw::Buffer& b = x->target;
    if (!locate(x, search::Seq{b.atoms, b.count}, false))
        outlet_list(x->notfound, nullptr, b.count, b.atoms);
}

void wildcard(t_qlocate* x, t_symbol*, long argc, t_atom* argv) { x->wildcard = argc > 0 ? argv[0] : lw::anothing(); }

void clear(t_qlocate* x) { lw::buffer_setall(x->stored, x->maxlistsize, lw::along(0)); }
void wrapon(t_qlocate* x) { x->nowrap = 0; }
void wrapoff(t_qlocate* x) { x->nowrap = 1; }

t_max_err set_size(t_qlocate* x, void*, long argc, t_atom* argv)
{
    return lw::set_buffers(argc, argv, x->maxlistsize, lw::along(0), x->stored, x->target, x->positions);
}

void assist(t_qlocate*, void*, long kind, long index, char* s)
{
    lw::assist_texts(kind, index, s, {"Target to look for.", "List to search."},
                     {"Positions of target list", "target if not found"});
}

void* make(t_symbol*, long argc, t_atom* argv)
{
    t_qlocate* x = (t_qlocate*)object_alloc(cls);
    if (!x)
        return nullptr;
    x->proxy = proxy_new(x, 1, &x->inletnum);
    x->notfound = outlet_new(x, nullptr);
    x->found = intout(x);
    lw::Args a = lw::scan_args(argc, argv);
    lw::buffers_new(x->maxlistsize, a.size, lw::along(0), x->stored, x->target, x->positions);
    lw::buffer_copy(x->stored, a.size, a.argc, a.argv);
    x->wildcard = lw::anothing();
    x->nowrap = 0;
    return x;
}

void destroy(t_qlocate* x)
{
    lw::buffers_free(x->stored, x->target, x->positions);
    freeobject((t_object*)x->proxy);
}

} // namespace

LW_EXT_MAIN
{
    t_class* c = lw::class_begin("qlocate", (method)make, (method)destroy, sizeof(t_qlocate));
    lw::add_inputs(c, in_int, in_float, in_list);
    class_addmethod(c, (method)in_anything, "anything", A_GIMME, 0);
    class_addmethod(c, (method)bang, "bang", 0);
    class_addmethod(c, (method)wildcard, "wildcard", A_GIMME, 0);
    class_addmethod(c, (method)clear, "clear", 0);
    class_addmethod(c, (method)wrapon, "wrapon", 0);
    class_addmethod(c, (method)wrapoff, "wrapoff", 0);
    lw::add_assist(c, (method)assist);
    lw::add_sizeattr(c, calcoffset(t_qlocate, maxlistsize), (method)set_size);
    lw::class_finish(c, &cls);
    return 0;
}
