// qbranch: for each member of a list of tests, the member at the same place
// of the list for true or of the list for false.
#include "lw.h"
#include "proxies.h"

namespace {

struct t_qbranch {
    t_object ob;
    void* proxy[2];
    t_atom_long inletnum;
    t_atom_long maxlistsize;
    lw::Buffer results;
    lw::Buffer iftrue;
    lw::Buffer iffalse;
    lw::Buffer tests;
    void* outlet;
};

t_class* cls = nullptr;

t_atom truefill() { return lw::along(1); }
t_atom falsefill() { return lw::along(0); }

bool passes(const t_atom& a)
{
    switch (a.a_type) {
    case A_LONG:
        return a.a_w.w_long != 0;
    case A_FLOAT:
        return a.a_w.w_float != 0.0f;
    case A_SYM:
        return true;
    default:
        return false;
    }
}

void run(t_qbranch* x)
{
    t_atom_long n = x->tests.count;
    for (t_atom_long i = 0; i < n; i++)
        x->results.atoms[i] = passes(x->tests.atoms[i]) ? x->iftrue.atoms[i] : x->iffalse.atoms[i];
    x->results.count = n;
    lw::out_single_or_list(x->outlet, n, x->results.atoms);
}

lw::Buffer* target(t_qbranch* x, t_atom_long inlet) { return inlet == 1 ? &x->iftrue : &x->iffalse; }

void number(t_qbranch* x, const t_atom& a)
{
    t_atom_long in = lw::inlet(x);
    if (in) {
        lw::buffer_setall(*target(x, in), x->maxlistsize, a);
        return;
    }
    lw::buffer_copy(x->tests, x->maxlistsize, 1, &a);
    run(x);
}

void in_int(t_qbranch* x, t_atom_long n) { number(x, lw::along(n)); }
void in_float(t_qbranch* x, double f) { number(x, lw::afloat(f)); }

void in_list(t_qbranch* x, t_symbol*, long argc, t_atom* argv)
{
    t_atom_long in = lw::inlet(x);
    if (in) {
        // only the first members change; the rest of the list stays
        lw::Buffer& b = *target(x, in);
        t_atom_long keep = b.count;
        lw::buffer_copy(b, x->maxlistsize, argc, argv);
        b.count = keep;
        return;
    }
    lw::buffer_copy(x->tests, x->maxlistsize, argc, argv);
    run(x);
}

void bang(t_qbranch* x)
{
    if (lw::inlet(x) == 0)
        run(x);
}

t_max_err set_size(t_qbranch* x, void*, long argc, t_atom* argv)
{
    t_atom_long n;
    if (lw::setter_size(argc, argv, &n)) {
        t_atom zero = lw::along(0);
        lw::buffer_resize(x->results, x->maxlistsize, n, zero);
        lw::buffer_resize(x->iftrue, x->maxlistsize, n, truefill());
        lw::buffer_resize(x->iffalse, x->maxlistsize, n, falsefill());
        lw::buffer_resize(x->tests, x->maxlistsize, n, zero);
        x->maxlistsize = n;
    }
    return MAX_ERR_NONE;
}

void assist(t_qbranch*, void*, long kind, long index, char* s)
{
    lw::assist_texts(kind, index, s, {"List of tests", "List of results for true", "List of results for false"},
                     {"result of test"});
}

void* make(t_symbol*, long argc, t_atom* argv)
{
    t_qbranch* x = (t_qbranch*)object_alloc(cls);
    if (!x)
        return nullptr;
    lw::proxies_new(x, x->proxy, 2, &x->inletnum);
    x->outlet = outlet_new(x, nullptr);
    lw::Args a = lw::scan_args(argc, argv);
    t_atom_long size = a.size;
    x->maxlistsize = size;
    t_atom zero = lw::along(0);
    lw::buffer_new(x->results, size, zero);
    lw::buffer_new(x->iftrue, size, truefill());
    lw::buffer_new(x->iffalse, size, falsefill());
    lw::buffer_new(x->tests, size, zero);
    // with three or more arguments the first two still name the results
    if (a.argc >= 1)
        lw::buffer_setall(x->iftrue, size, a.argv[0]);
    if (a.argc >= 2)
        lw::buffer_setall(x->iffalse, size, a.argv[1]);
    return x;
}

void destroy(t_qbranch* x)
{
    lw::buffers_free(x->results, x->iftrue, x->iffalse, x->tests);
    lw::proxies_free(x->proxy, 2);
}

} // namespace

LW_EXT_MAIN
{
    t_class* c = lw::class_begin("qbranch", (method)make, (method)destroy, sizeof(t_qbranch));
    lw::add_inputs(c, in_int, in_float, in_list);
    class_addmethod(c, (method)bang, "bang", 0);
    lw::add_assist(c, (method)assist);
    lw::add_sizeattr(c, calcoffset(t_qbranch, maxlistsize), (method)set_size);
    lw::class_finish(c, &cls);
    return 0;
}
