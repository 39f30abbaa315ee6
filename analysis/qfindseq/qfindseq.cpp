// qfindseq: the first position at which a sub-list occurs in the stored list,
// symbols matching anything; input that is not found is passed on.
#include "../search.h"

namespace {

struct t_qfindseq {
    t_object ob;
    void* proxy;
    t_atom_long inletnum;
    t_atom_long maxlistsize;
    lw::Buffer stored;
    lw::Buffer out; // the last input that was not found
    t_atom_long nowrap;
    void* position; // left
    void* notfound; // right
};

t_class* cls = nullptr;

// Symbols on either side match anything; numbers need the same type.
bool loose(const t_atom& t, const t_atom& s)
{
    if (t.a_type == A_SYM || s.a_type == A_SYM)
        return true;
    if (t.a_type != s.a_type)
        return false;
    if (t.a_type == A_FLOAT)
        return t.a_w.w_float == s.a_w.w_float;
    return t.a_w.w_long == s.a_w.w_long;
}

// A single value is searched strictly: only a stored atom of its own type and
// value counts.
bool strict(const t_atom& t, const t_atom& s)
{
    if (t.a_type != s.a_type)
        return false;
    if (t.a_type == A_FLOAT)
        return t.a_w.w_float == s.a_w.w_float;
    return t.a_w.w_long == s.a_w.w_long;
}

template <class Match> bool find(t_qfindseq* x, const search::Seq& s, bool wrap, Match match)
{
    bool hit = false;
    search::search(x->stored.atoms, x->stored.count, s, wrap, match, [x, &hit](t_atom_long p) {
        outlet_int(x->position, p);
        hit = true;
        return false;
    });
    return hit;
}

void pass_list(t_qfindseq* x, t_atom_long n, t_atom* argv)
{
    lw::buffer_copy(x->out, x->maxlistsize, n, argv);
    outlet_list(x->notfound, nullptr, n, argv);
}

void value(t_qfindseq* x, t_atom a)
{
    if (lw::inlet(x)) {
        lw::buffer_copy(x->stored, x->maxlistsize, 1, &a);
        return;
    }
    if (!find(x, search::Seq{&a, 1}, false, strict))
        pass_list(x, 1, &a);
}

void in_int(t_qfindseq* x, t_atom_long n) { value(x, lw::along(n)); }
void in_float(t_qfindseq* x, double f) { value(x, lw::afloat(f)); }

void in_list(t_qfindseq* x, t_symbol*, long argc, t_atom* argv)
{
    if (lw::inlet(x)) {
        lw::buffer_setlist(x->stored, x->maxlistsize, lw::along(0), argc, argv);
        return;
    }
    t_atom_long n = search::fit(argc, x->maxlistsize);
    if (!find(x, search::Seq{argv, n}, x->nowrap == 0, loose))
        pass_list(x, n, argv);
}

void in_anything(t_qfindseq* x, t_symbol* s, long argc, t_atom* argv)
{
    t_atom_long size = x->maxlistsize;
    if (lw::inlet(x)) {
        lw::Buffer& b = x->stored;
        b.count = lw::message_copy(b.atoms, size, s, argc, argv);
        for (t_atom_long i = b.count; i < size; i++)
            b.atoms[i] = lw::along(0);
        return;
    }
    t_atom head = lw::asym(s);
    if (argc == 0) {
        if (find(x, search::Seq{&head, 1}, false, strict))
            return;
        lw::buffer_copy(x->out, size, 1, &head);
        outlet_anything(x->notfound, s, 0, nullptr);
        return;
    }
    search::Seq seq{argv, search::fit(argc + 1, size), &head};
    if (find(x, seq, x->nowrap == 0, loose))
        return;
    x->out.count = lw::message_copy(x->out.atoms, size, s, argc, argv);
    outlet_list(x->notfound, nullptr, x->out.count, x->out.atoms);
}

void bang(t_qfindseq* x)
{
    if (lw::inlet(x) == 0)
        lw::out_single_or_list(x->notfound, x->out.count, x->out.atoms);
}

void clear(t_qfindseq* x) { lw::buffer_setall(x->stored, x->maxlistsize, lw::along(0)); }
void wrapon(t_qfindseq* x) { x->nowrap = 0; }
void wrapoff(t_qfindseq* x) { x->nowrap = 1; }

t_max_err set_size(t_qfindseq* x, void*, long argc, t_atom* argv)
{
    return lw::set_buffers(argc, argv, x->maxlistsize, lw::along(0), x->stored, x->out);
}

void assist(t_qfindseq*, void*, long kind, long index, char* s)
{
    lw::assist_texts(kind, index, s, {"List to look for.", "List to search."},
                     {"Position of  list", "List if not found"});
}

void* make(t_symbol*, long argc, t_atom* argv)
{
    t_qfindseq* x = (t_qfindseq*)object_alloc(cls);
    if (!x)
        return nullptr;
    x->proxy = proxy_new(x, 1, &x->inletnum);
    x->notfound = outlet_new(x, nullptr);
    x->position = intout(x);
    lw::Args a = lw::scan_args(argc, argv);
    t_atom zero = lw::along(0);
    lw::buffers_new(x->maxlistsize, a.size, zero, x->stored, x->out);
    lw::buffer_setargs(x->stored, a.size, zero, a.argc, a.argv);
    x->nowrap = 0;
    return x;
}

void destroy(t_qfindseq* x)
{
    lw::buffers_free(x->stored, x->out);
    freeobject((t_object*)x->proxy);
}

} // namespace

LW_EXT_MAIN
{
    t_class* c = lw::class_begin("qfindseq", (method)make, (method)destroy, sizeof(t_qfindseq));
    lw::add_inputs(c, in_int, in_float, in_list);
    class_addmethod(c, (method)in_anything, "anything", A_GIMME, 0);
    class_addmethod(c, (method)bang, "bang", 0);
    class_addmethod(c, (method)clear, "clear", 0);
    class_addmethod(c, (method)wrapon, "wrapon", 0);
    class_addmethod(c, (method)wrapoff, "wrapoff", 0);
    lw::add_assist(c, (method)assist);
    lw::add_sizeattr(c, calcoffset(t_qfindseq, maxlistsize), (method)set_size);
    lw::class_finish(c, &cls);
    return 0;
}
