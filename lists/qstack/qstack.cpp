// qstack: a last-in-first-out list, sent newest first.
#include "../listshape.h"

#include <cstring>

namespace {

// The stack fills its buffer from the end: the newest item sits at top + 1,
// the oldest at maxlistsize - 1; top = maxlistsize - 1 is the empty stack.
struct t_qstack {
    lw::Box box;
    lw::Buffer stack;
    lw::Buffer out;
    t_atom_long top;
    void* outlet;
};

t_atom_long depth(const t_qstack* x) { return x->box.maxlistsize - 1 - x->top; }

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

void empty(t_qstack* x) { x->top = x->box.maxlistsize - 1; }

void send(t_qstack* x)
{
    t_atom_long n = depth(x);
    if (n == 0)
        return;
    std::memcpy(x->out.atoms, x->stack.atoms + x->top + 1, (size_t)n * sizeof(t_atom));
    x->out.count = n;
    lw::out_message(x->outlet, n, x->out.atoms);
}

// Like any list, a block longer than the buffer keeps its first members.
void push_list(t_qstack* x, long argc, const t_atom* argv) { push_block(x, lw::fit(argc, x->box.maxlistsize), argv); }

// The selector counts as the message's first member: with the arguments it is
// cut to the buffer size, so a message that fits an empty stack keeps it.
void push_message(t_qstack* x, t_symbol* s, long argc, const t_atom* argv)
{
    push_block(x, lw::fit(argc, x->box.maxlistsize - 1), argv);
    push(x, lw::asym(s));
}

void send_all(t_qstack* x)
{
    send(x);
    empty(x);
}

void bang(t_qstack* x) { send_all(x); }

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
    listshape::zero(x->stack.atoms, 0, x->box.maxlistsize);
    empty(x);
}

// The newest items that fit move to the end of the resized buffer, so the
// stack stays a stack.
void resize_stack(t_qstack* x, t_atom_long old, t_atom_long n)
{
    t_atom zero = lw::along(0);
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
    x->top = n - 1 - keep;
}

bool create(t_qstack* x, lw::Args&)
{
    empty(x);
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qstack> c("qstack", "A last-in-first-out list, sent newest first.");
    listshape::Builder<t_qstack> b(c, push_list, send_all);
    b.hot_inlet("Prepend to list and trigger output.", "A number, list or message pushed; the stack goes out and "
                                                       "empties.");
    b.cold_inlet("Prepend to list.", "A number, list or message pushed without output.");
    c.outlet(&t_qstack::outlet, "list, last in first out.");
    c.listsize();
    c.buffer(&t_qstack::stack, lw::along(0), resize_stack);
    c.buffer(&t_qstack::out, lw::along(0));
    c.create(create);
    b.inputs("Pushes the number or list (its first member ends on top), then sends the stack and empties it.");
    b.anything(push_message, "Pushes the message, its selector on top.");
    c.message("bang", bang, "Sends the stack, newest first, and empties it.", lw::at_every_inlet);
    c.message("peek", peek, "Sends the stack and keeps it.", lw::at_every_inlet);
    c.message("pop", pop, "Sends and removes the n newest members.", lw::optional);
    c.message("clear", clear, "Empties the stack.", lw::at_every_inlet);
    return c.finish();
}
