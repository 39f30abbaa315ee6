// qcover: a mask over a list. Members pass where the mask holds a symbol and
// are covered by the mask's number where it holds one.
#include "object.h"
#include "message.h"

namespace {

enum class Sent { Nothing, List, Message };

struct t_qcover {
    lw::Box box;
    lw::Buffer mask; // symbols pass, numbers cover; unset slots pass
    lw::Buffer out;
    t_atom_long maskcount; // members a single number makes
    t_atom_long limit;     // most members a result has; kAll: maxlistsize
    Sent sent;             // how the last result went out
    t_symbol* selector;    // of the last result, when a message
    void* outlet;
};

constexpr t_atom_long kAll = -1;

t_atom pass_slot() { return lw::asym(gensym("")); }

t_atom_long limit(const t_qcover* x) { return x->limit == kAll ? x->box.maxlistsize : x->limit; }

// A limit of 1 sends the first member alone (a number; a symbol nothing).
void send(t_qcover* x)
{
    t_atom_long n = x->out.count;
    if (x->sent == Sent::Message)
        outlet_anything(x->outlet, x->selector, n, x->out.atoms);
    else if (x->sent == Sent::Nothing)
        return;
    else if (limit(x) == 1) {
        if (n > 0 && lw::isnum(x->out.atoms[0]))
            lw::out_atom(x->outlet, x->out.atoms[0]);
    } else
        outlet_list(x->outlet, nullptr, n, x->out.atoms);
}

void cover(t_qcover* x, long argc, const t_atom* argv)
{
    t_atom_long n = lw::fit(argc, x->box.maxlistsize), lim = limit(x);
    if (n > lim)
        n = lim;
    for (t_atom_long j = 0; j < n; j++) {
        const t_atom& m = x->mask.atoms[j];
        x->out.atoms[j] = lw::isnum(m) ? m : argv[j];
    }
    x->out.count = n;
}

// The mask from a list, or from a message whose selector takes slot 0; the
// limit is the count given, or every member when the last one is a symbol.
void set_mask(t_qcover* x, const t_atom* head, long argc, const t_atom* argv, t_atom_long over)
{
    t_atom_long size = x->box.maxlistsize;
    t_atom_long n = head ? lw::message_copy(x->mask.atoms, size, atom_getsym(head), argc, argv)
                         : lw::buffer_copy(x->mask, size, argc, argv);
    for (t_atom_long i = n; i < size; i++)
        x->mask.atoms[i] = pass_slot();
    x->maskcount = n;
    const t_atom* last = argc > 0 ? &argv[argc - 1] : head; // none: an empty list
    x->limit = last && last->a_type == A_SYM ? kAll : n + over;
}

void clear(t_qcover* x)
{
    lw::buffer_setall(x->mask, x->box.maxlistsize, pass_slot());
    x->maskcount = x->box.maxlistsize > 0 ? 1 : 0;
    x->limit = kAll;
}

// Left: the first mask-count slots, v in every pass slot. Right: the mask
// becomes the one number.
void number(t_qcover* x, const t_atom& v)
{
    if (lw::inlet(x)) {
        set_mask(x, nullptr, 1, &v, 0);
        x->limit = 1;
        return;
    }
    t_atom_long n = x->maskcount;
    for (t_atom_long j = 0; j < n; j++) {
        const t_atom& m = x->mask.atoms[j];
        x->out.atoms[j] = lw::isnum(m) ? m : v;
    }
    x->out.count = n;
    x->sent = Sent::List;
    send(x);
}

void in_int(t_qcover* x, t_atom_long n) { number(x, lw::along(n)); }
void in_float(t_qcover* x, double f) { number(x, lw::afloat(f)); }

void in_list(t_qcover* x, t_symbol*, long argc, t_atom* argv)
{
    if (lw::inlet(x)) {
        set_mask(x, nullptr, argc, argv, 0);
        return;
    }
    cover(x, argc, argv);
    x->sent = Sent::List;
    send(x);
}

// Left: the arguments are masked and go out under the same selector.
void in_anything(t_qcover* x, t_symbol* s, long argc, t_atom* argv)
{
    t_atom head = lw::asym(s);
    if (lw::inlet(x)) {
        set_mask(x, &head, argc, argv, 0);
        return;
    }
    cover(x, argc, argv);
    x->sent = Sent::Message;
    x->selector = s;
    send(x);
}

void bang(t_qcover* x) { send(x); }

// The member right after a mask from the arguments passes too.
bool create(t_qcover* x, lw::Args& a)
{
    x->sent = Sent::Nothing;
    x->selector = nullptr;
    if (a.argc > 0)
        set_mask(x, nullptr, a.argc, a.argv, 1);
    else
        clear(x);
    return true;
}

void resized(t_qcover* x, t_atom_long, t_atom_long newsize)
{
    if (x->maskcount > newsize)
        x->maskcount = newsize;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qcover> c("qcover",
                          "Masks a list: members pass where the mask holds a symbol and are replaced where it holds a number.");
    c.inlet("list to process", "A list or message to mask, or a number to fill the mask's pass slots with.");
    c.inlet("Mask: symbols pass input", "The mask: a number, list or message.");
    c.outlet(&t_qcover::outlet, "list with desired items masked out");
    c.arg("mask", "the mask; the member after it passes too (none: everything passes)");
    c.listsize();
    c.buffer(&t_qcover::mask, pass_slot());
    c.buffer(&t_qcover::out, lw::along(0));
    c.message("int", in_int,
              "Left: sends the mask's first mask-count slots with the number in every pass slot. Right: the mask "
              "becomes that number, results one member.",
              lw::at_every_inlet);
    c.message("float", in_float, "As int.", lw::at_every_inlet);
    c.message("list", in_list,
              "Left: sends the list with its members at the mask's numbers replaced, cut to the output limit. "
              "Right: the mask; results as long as it, or whole when it ends with a symbol.",
              lw::at_every_inlet);
    c.message("anything", in_anything,
              "Left: masks the arguments and sends them under the same selector. Right: the mask, the selector a "
              "pass slot.",
              lw::at_every_inlet);
    c.message("bang", bang, "Sends the last result again.", lw::at_every_inlet);
    c.message("clear", clear, "Every slot passes; results whole.", lw::at_every_inlet);
    c.create(create);
    c.resized(resized);
    return c.finish();
}
