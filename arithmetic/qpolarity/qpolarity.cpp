// qpolarity: the sign of a number or of every list member, as 1, 0 or -1.
#include "../unary.h"

namespace {

// single and in_list write only a_w.w_long and never a_type. The slots stay ints because the
// buffer is declared with an int 0 fill.
struct t_qpolarity {
    lw::Box box;
    lw::Buffer result; // ints only
    void* outlet;
};

// NaN would give 0 here, since both comparisons are false; the callers test for NaN before
// calling.
t_atom_long sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// A symbol's sign is read from its first character.
t_atom_long sign(t_symbol* s) { return s->s_name[0] == '-' ? -1 : s->s_name[0] == '0' ? 0 : 1; }

// bang resends the whole stored result. Before any input the count is still 0.
void send(t_qpolarity* x) { lw::out_numeric(x->outlet, x->result.count, x->result.atoms); }

// A single number's sign becomes the one result.
void single(t_qpolarity* x, t_atom_long v)
{
    // With maxlistsize 0 there is no slot, so the sign is sent but not stored.
    if (x->box.maxlistsize > 0) {
        x->result.atoms[0].a_w.w_long = v;
        x->result.count = 1;
    }
    outlet_int(x->outlet, v);
}

void in_int(t_qpolarity* x, t_atom_long n) { single(x, sign((double)n)); }

// Not a number: the previous result stands.
void in_float(t_qpolarity* x, double f)
{
    // f == f is false only for NaN. A NaN resends the stored first result, or 0 when there is no
    // slot.
    if (f == f)
        single(x, sign(f));
    else
        single(x, x->box.maxlistsize > 0 ? x->result.atoms[0].a_w.w_long : 0);
}

void in_list(t_qpolarity* x, t_symbol*, long argc, t_atom* argv)
{
    t_atom_long k = lw::fit(argc, x->box.maxlistsize);
    t_atom* r = x->result.atoms;
    for (t_atom_long i = 0; i < k; i++) {
        const t_atom& a = argv[i];
        // A NaN float, or any other atom type, leaves r[i] as it was. For example, after a result
        // of 1 -1 0, the list 5 nan 3 gives 1 -1 1.
        if (a.a_type == A_LONG)
            r[i].a_w.w_long = sign((double)a.a_w.w_long);
        else if (a.a_type == A_FLOAT && a.a_w.w_float == a.a_w.w_float)
            r[i].a_w.w_long = sign((double)a.a_w.w_float);
        else if (a.a_type == A_SYM)
            r[i].a_w.w_long = sign(atom_getsym(&a));
    }
    // The count is set after the loop, so bang resends exactly this list.
    x->result.count = k;
    send(x);
}

void assist(t_qpolarity*, void*, long kind, long index, char* s)
{
    lw::assist_texts(kind, index, s, {"list, int or float", "1, 0, or -1 indicates sign"},
                     {"1, 0, or -1 indicates sign", "bang when queue empty"}, lw::Past::Last);
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qpolarity> c("qpolarity", "The sign of a number or of every member of a list: 1, 0 or -1.");
    c.inlet("list, int or float", "A number or a list.");
    c.outlet(&t_qpolarity::outlet, "1, 0, or -1 indicates sign");
    c.listsize();
    c.buffer(&t_qpolarity::result, lw::along(0));
    c.message("int", in_int, "Sends 1, 0 or -1.");
    c.message("float", in_float, "Sends 1, 0 or -1; a float that is not a number sends the previous first result.");
    c.message("list", in_list,
              "Sends the sign of every member; a symbol gives -1 when it begins with -, 0 when it begins with 0, "
              "else 1; a float that is not a number keeps the previous result at its place.");
    c.message("bang", send, "Sends the last result again; before any input, an empty list.");
    c.assist(assist);
    return c.finish();
}
