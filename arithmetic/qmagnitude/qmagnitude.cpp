// qmagnitude: the absolute value of a number or of every list member.
#include "../unary.h"

namespace {

struct t_qmagnitude {
    lw::Box box;
    lw::Buffer result; // the last list's result, for "bang"
    void* outlet;
};

// Twelve zeros go out on a bang before the first list.
constexpr t_atom_long kFirstCount = 12;

void in_int(t_qmagnitude* x, t_atom_long n) { outlet_int(x->outlet, unary::magnitude(n)); }
// -0.0 and NaN both fail the f < 0 test, so they go out exactly as they came in.
void in_float(t_qmagnitude* x, double f) { outlet_float(x->outlet, f < 0 ? -f : f); }

void send(t_qmagnitude* x) { outlet_list(x->outlet, nullptr, x->result.count, x->result.atoms); }

void in_list(t_qmagnitude* x, t_symbol*, long argc, t_atom* argv)
{
    t_atom_long k = lw::fit(argc, x->box.maxlistsize);
    t_atom* r = x->result.atoms;
    for (t_atom_long i = 0; i < k; i++) {
        // Each atom is copied whole before its number is rewritten, so symbols pass through
        // unchanged. For example, 3 -2.5 foo becomes 3 2.5 foo.
        r[i] = argv[i];
        if (r[i].a_type == A_LONG)
            r[i].a_w.w_long = unary::magnitude(r[i].a_w.w_long);
        else if (r[i].a_type == A_FLOAT && r[i].a_w.w_float < 0)
            r[i].a_w.w_float = -r[i].a_w.w_float;
    }
    // The count is set only after the loop, and bang resends these k members.
    x->result.count = k;
    send(x);
}

bool create(t_qmagnitude* x, lw::Args&)
{
    // Before any list arrives, bang sends the buffer's int 0 fill, but never more members than
    // maxlistsize allows. A maxlistsize of 8 gives eight zeros; 100 gives twelve.
    x->result.count = x->box.maxlistsize < kFirstCount ? x->box.maxlistsize : kFirstCount;
    return true;
}

void assist(t_qmagnitude*, void*, long kind, long index, char* s)
{
    lw::assist_texts(kind, index, s, {"data to process", "List to store"}, {"Absolute values."});
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qmagnitude> c("qmagnitude", "Absolute values of a number or of every member of a list.");
    c.inlet("data to process", "A number or a list.");
    c.outlet(&t_qmagnitude::outlet, "Absolute values.");
    c.listsize();
    c.buffer(&t_qmagnitude::result, lw::along(0));
    c.message("int", in_int, "Sends its magnitude (the most negative int has none and goes out as it is).");
    c.message("float", in_float, "Sends its magnitude.");
    c.message("list", in_list, "Sends the magnitudes as a list, also of one member; symbols pass unchanged.");
    c.message("bang", send, "Sends the last list's result again; before any list, twelve zeros.");
    c.create(create);
    c.assist(assist);
    return c.finish();
}
