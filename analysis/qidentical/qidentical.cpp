// qidentical: 1 when an incoming message is identical to the stored one,
// else 0.
#include "../search.h"

namespace {

struct t_qidentical {
    t_object ob;
    void* proxy;
    t_atom_long inletnum;
    t_atom_long maxlistsize;
    lw::Buffer stored;
    lw::Buffer last;
    t_symbol* storedsel; // null: none
    t_symbol* lastsel;
    t_atom_long lastwasmessage;
    t_atom_long hasinput; // a left input has arrived, so "bang" has something to repeat
    void* outlet;
};

t_class* cls = nullptr;

// A message keeps its selector apart; its arguments count with it against
// the size.
t_atom_long arg_room(t_qidentical* x) { return x->maxlistsize > 0 ? x->maxlistsize - 1 : 0; }

// Lists are compared without the stored selector, messages with it.
void compare(t_qidentical* x, t_symbol* sel, t_atom_long n, const t_atom* argv)
{
    bool same = (!sel || sel == x->storedsel) && search::same_list(x->stored, n, argv);
    outlet_int(x->outlet, same ? 1 : 0);
}

void remember(t_qidentical* x, t_symbol* sel, long argc, const t_atom* argv)
{
    lw::buffer_copy(x->last, sel ? arg_room(x) : x->maxlistsize, argc, argv);
    x->lastsel = sel;
    x->lastwasmessage = sel ? 1 : 0;
    x->hasinput = 1;
}

void value(t_qidentical* x, const t_atom& a)
{
    if (lw::inlet(x)) {
        lw::buffer_copy(x->stored, x->maxlistsize, 1, &a);
        return;
    }
    remember(x, nullptr, 1, &a);
    compare(x, nullptr, 1, &a);
}

void in_int(t_qidentical* x, t_atom_long n) { value(x, lw::along(n)); }
void in_float(t_qidentical* x, double f) { value(x, lw::afloat(f)); }

void in_list(t_qidentical* x, t_symbol*, long argc, t_atom* argv)
{
    if (lw::inlet(x)) {
        lw::buffer_copy(x->stored, x->maxlistsize, argc, argv);
        return;
    }
    remember(x, nullptr, argc, argv);
    compare(x, nullptr, x->last.count, x->last.atoms);
}

void in_anything(t_qidentical* x, t_symbol* s, long argc, t_atom* argv)
{
    if (lw::inlet(x)) {
        x->storedsel = s;
        lw::buffer_copy(x->stored, arg_room(x), argc, argv);
        return;
    }
    remember(x, s, argc, argv);
    compare(x, s, x->last.count, x->last.atoms);
}

void bang(t_qidentical* x)
{
    if (!x->hasinput)
        return;
    if (lw::inlet(x) == 0) {
        compare(x, x->lastwasmessage ? x->lastsel : nullptr, x->last.count, x->last.atoms);
        return;
    }
    lw::buffer_copy(x->stored, x->maxlistsize, x->last.count, x->last.atoms);
    if (x->lastwasmessage)
        x->storedsel = x->lastsel;
}

void clear(t_qidentical* x) { lw::buffer_setall(x->stored, x->maxlistsize, lw::along(0)); }

t_max_err set_size(t_qidentical* x, void*, long argc, t_atom* argv)
{
    return lw::set_buffers(argc, argv, x->maxlistsize, lw::along(0), x->stored, x->last);
}

void assist(t_qidentical*, void*, long kind, long index, char* s)
{
    lw::assist_common(kind, index, s, "Message to compare", "Store any thing to compare", "1 if same, 0 if not");
}

void* make(t_symbol*, long argc, t_atom* argv)
{
    t_qidentical* x = (t_qidentical*)object_alloc(cls);
    if (!x)
        return nullptr;
    x->proxy = proxy_new(x, 1, &x->inletnum);
    x->outlet = outlet_new(x, nullptr);
    lw::Args a = lw::scan_args(argc, argv);
    lw::buffers_new(x->maxlistsize, a.size, lw::along(0), x->stored, x->last);
    x->storedsel = nullptr;
    x->lastsel = nullptr;
    x->lastwasmessage = 0;
    x->hasinput = 0;
    if (a.argc == 0) {
        t_atom none = lw::anothing();
        lw::buffer_copy(x->stored, a.size, 1, &none);
    } else if (a.argv[0].a_type == A_SYM) {
        x->storedsel = atom_getsym(&a.argv[0]);
        lw::buffer_copy(x->stored, arg_room(x), a.argc - 1, a.argv + 1);
    } else
        lw::buffer_copy(x->stored, a.size, a.argc, a.argv);
    return x;
}

void destroy(t_qidentical* x)
{
    lw::buffers_free(x->stored, x->last);
    freeobject((t_object*)x->proxy);
}

} // namespace

LW_EXT_MAIN
{
    t_class* c = lw::class_begin("qidentical", (method)make, (method)destroy, sizeof(t_qidentical));
    lw::add_inputs(c, in_int, in_float, in_list);
    class_addmethod(c, (method)in_anything, "anything", A_GIMME, 0);
    class_addmethod(c, (method)bang, "bang", 0);
    class_addmethod(c, (method)clear, "clear", 0);
    lw::add_assist(c, (method)assist);
    lw::add_sizeattr(c, calcoffset(t_qidentical, maxlistsize), (method)set_size);
    lw::class_finish(c, &cls);
    return 0;
}
