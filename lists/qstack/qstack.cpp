// qstack: a last-in-first-out list, sent newest first.
#include "listshape.h"

#include <cstring>

namespace {

// The stack fills its buffer from the end: the newest item sits at top + 1,
// the oldest at maxlistsize - 1; top = maxlistsize - 1 is the empty stack.
struct t_qstack {
    t_object ob;
    void* proxy;
    t_atom_long inletnum;
    t_atom_long maxlistsize;
    lw::Buffer stack;
    lw::Buffer out;
    t_atom_long top;
    void* outlet;
};

t_class* cls = nullptr;

t_atom_long depth(const t_qstack* x) { return x->maxlistsize - 1 - x->top; }

void push(t_qstack* x, const t_atom& a)
{
    if (x->top >= 0)
        x->stack.atoms[x->top--] = a;
}

// Last member first, so the block keeps its order with its first member newest.
void push_block(t_qstack* x, long argc, const t_atom* argv)
{
    for (long i = argc - 1; i >= 0 && x->top >= 0; i--)
        x->stack.atoms[x->top--] = argv[i];
}

void empty(t_qstack* x) { x->top = x->maxlistsize - 1; }

void send(t_qstack* x)
{
    t_atom_long n = depth(x);
    if (n == 0)
        return;
    std::memcpy(x->out.atoms, x->stack.atoms + x->top + 1, (size_t)n * sizeof(t_atom));
    x->out.count = n;
    lw::out_message(x->outlet, n, x->out.atoms);
}

void pushed(t_qstack* x)
{
    if (lw::inlet(x) == 0) {
        send(x);
        empty(x);
    }
}

// Like any list, a block longer than the buffer keeps its first members.
void in_list(t_qstack* x, t_symbol*, long argc, t_atom* argv)
{
    push_block(x, listshape::fit(argc, x->maxlistsize), argv);
    pushed(x);
}

void in_int(t_qstack* x, t_atom_long n) { lw::as_list(x, in_list, lw::along(n)); }
void in_float(t_qstack* x, double f) { lw::as_list(x, in_list, lw::afloat(f)); }

// The selector counts as the message's first member: with the arguments it is
// cut to the buffer size, so a message that fits an empty stack keeps it.
void in_anything(t_qstack* x, t_symbol* s, long argc, t_atom* argv)
{
    push_block(x, listshape::fit(argc, x->maxlistsize - 1), argv);
    push(x, lw::asym(s));
    pushed(x);
}

void bang(t_qstack* x)
{
    send(x);
    empty(x);
}

void peek(t_qstack* x) { send(x); }

void pop(t_qstack* x, t_atom_long n)
{
    t_atom_long k = 0;
    while (k < n && depth(x) > 0)
        x->out.atoms[k++] = x->stack.atoms[++x->top];
    x->out.count = k;
    if (k > 0)
        lw::out_message(x->outlet, k, x->out.atoms);
}

void clear(t_qstack* x)
{
    listshape::zero(x->stack.atoms, 0, x->maxlistsize);
    empty(x);
}

// The newest items that fit move to the end of the resized buffer, so the
// stack stays a stack.
t_max_err set_size(t_qstack* x, void*, long argc, t_atom* argv)
{
    t_atom_long n;
    if (!lw::setter_size(argc, argv, &n))
        return MAX_ERR_NONE;
    t_atom zero = lw::along(0);
    t_atom_long old = x->maxlistsize;
    t_atom_long keep = depth(x) < n ? depth(x) : n;
    t_atom_long from = x->top + 1;
    if (n < old) {
        std::memmove(x->stack.atoms + n - keep, x->stack.atoms + from, (size_t)keep * sizeof(t_atom));
        lw::buffer_resize(x->stack, old, n, zero);
    } else {
        lw::buffer_resize(x->stack, old, n, zero);
        std::memmove(x->stack.atoms + n - keep, x->stack.atoms + from, (size_t)keep * sizeof(t_atom));
    }
    listshape::zero(x->stack.atoms, 0, n - keep);
    lw::buffer_resize(x->out, old, n, zero);
    x->maxlistsize = n;
    x->top = n - 1 - keep;
    return MAX_ERR_NONE;
}

void assist(t_qstack*, void*, long kind, long index, char* s)
{
    lw::assist_common(kind, index, s, "Prepend to list and trigger output.", "Prepend to list.",
                      "list, last in first out.");
}

void* make(t_symbol*, long argc, t_atom* argv)
{
    t_qstack* x = (t_qstack*)object_alloc(cls);
    if (!x)
        return nullptr;
    x->proxy = proxy_new(x, 1, &x->inletnum);
    x->outlet = outlet_new(x, nullptr);
    lw::Args a = lw::scan_args(argc, argv);
    lw::buffers_new(x->maxlistsize, a.size, lw::along(0), x->stack, x->out);
    empty(x);
    return x;
}

void destroy(t_qstack* x)
{
    lw::buffers_free(x->stack, x->out);
    freeobject((t_object*)x->proxy);
}

} // namespace

LW_EXT_MAIN
{
    t_class* c = lw::class_begin("qstack", (method)make, (method)destroy, sizeof(t_qstack));
    lw::add_inputs(c, in_int, in_float, in_list);
    class_addmethod(c, (method)in_anything, "anything", A_GIMME, 0);
    class_addmethod(c, (method)bang, "bang", 0);
    class_addmethod(c, (method)peek, "peek", 0);
    class_addmethod(c, (method)pop, "pop", A_DEFLONG, 0);
    class_addmethod(c, (method)clear, "clear", 0);
    lw::add_assist(c, (method)assist);
    lw::add_sizeattr(c, calcoffset(t_qstack, maxlistsize), (method)set_size);
    lw::class_finish(c, &cls);
    return 0;
}
