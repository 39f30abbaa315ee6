// qputty: one piece per inlet; any input replaces its piece and sends all the
// pieces joined, at once or the delay after the last of a burst.
#include "listshape.h"
#include "message.h"
#include "proxies.h"

#include <cstdint>

namespace {

constexpr int16_t kMinInlets = 2;
constexpr int16_t kMaxInlets = 32;
constexpr int16_t kPieceSize = 256;

struct Piece {
    t_atom* atoms;
    int16_t count;
};

struct t_qputty {
    t_object ob;
    int16_t ninlets;
    void* proxies[kMaxInlets - 1];
    t_atom_long inletnum;
    Piece pieces[kMaxInlets];
    t_atom_long maxlistsize;
    lw::Buffer out;
    t_atom_long delay;
    t_clock* clock;
    void* outlet;
};

t_class* cls = nullptr;

void send(t_qputty* x)
{
    t_atom_long n = 0;
    for (int16_t i = 0; i < x->ninlets; i++) {
        const Piece& p = x->pieces[i];
        t_atom_long k = listshape::fit(p.count, x->maxlistsize - n);
        for (t_atom_long j = 0; j < k; j++)
            x->out.atoms[n + j] = p.atoms[j];
        n += k;
    }
    x->out.count = n;
    outlet_list(x->outlet, nullptr, n, x->out.atoms);
}

void tick(t_qputty* x) { send(x); }

Piece& piece(t_qputty* x)
{
    t_atom_long i = lw::inlet(x);
    return x->pieces[i >= 0 && i < x->ninlets ? i : 0];
}

void set_one(Piece& p, const t_atom& a)
{
    p.atoms[0] = a;
    p.count = 1;
}

// The clock is stopped before the piece changes and restarted after, so a
// burst of inputs gives one output.
void changed(t_qputty* x)
{
    if (x->delay > 0)
        clock_delay(x->clock, x->delay);
    else
        send(x);
}

void in_int(t_qputty* x, t_atom_long n)
{
    clock_unset(x->clock);
    set_one(piece(x), lw::along(n));
    changed(x);
}

void in_float(t_qputty* x, double f)
{
    clock_unset(x->clock);
    set_one(piece(x), lw::afloat(f));
    changed(x);
}

void in_list(t_qputty* x, t_symbol*, long argc, t_atom* argv)
{
    clock_unset(x->clock);
    Piece& p = piece(x);
    t_atom_long k = listshape::fit(argc, kPieceSize);
    for (t_atom_long i = 0; i < k; i++)
        p.atoms[i] = argv[i];
    p.count = (int16_t)k;
    changed(x);
}

void in_anything(t_qputty* x, t_symbol* s, long argc, t_atom* argv)
{
    clock_unset(x->clock);
    Piece& p = piece(x);
    p.count = (int16_t)lw::message_copy(p.atoms, kPieceSize, s, argc, argv);
    changed(x);
}

void bang(t_qputty* x) { send(x); }

void set(t_qputty* x, t_symbol*, long argc, t_atom* argv)
{
    long k = argc < x->ninlets ? argc : x->ninlets;
    for (long i = 0; i < k; i++)
        set_one(x->pieces[i], argv[i]);
}

void delay(t_qputty* x, t_atom_long n)
{
    if (n > 0)
        x->delay = n;
}

void clear(t_qputty* x)
{
    for (int16_t i = 0; i < x->ninlets; i++)
        set_one(x->pieces[i], lw::along(0));
}

t_max_err set_size(t_qputty* x, void*, long argc, t_atom* argv)
{
    return lw::set_buffers(argc, argv, x->maxlistsize, lw::along(0), x->out);
}

// Every inlet has the same text.
void assist(t_qputty*, void*, long kind, long index, char* s)
{
    lw::assist_common(kind, index, s, "Insert in list and output", "Insert in list and output", "List");
}

bool isint(long argc, const t_atom* argv, long i) { return i < argc && argv[i].a_type == A_LONG; }

void* make(t_symbol*, long argc, t_atom* argv)
{
    t_qputty* x = (t_qputty*)object_alloc(cls);
    if (!x)
        return nullptr;
    // the positional arguments are those before an "@maxlistsize" pair
    lw::Args a = lw::scan_args(argc, argv, lw::kDefaultListSize, lw::SizeDefault::Fixed);
    t_atom_long n = isint(a.argc, a.argv, 0) ? a.argv[0].a_w.w_long : kMinInlets;
    x->ninlets = (int16_t)(n < kMinInlets ? kMinInlets : n > kMaxInlets ? kMaxInlets : n);
    t_atom_long d = isint(a.argc, a.argv, 1) ? a.argv[1].a_w.w_long : 0;
    x->delay = d > 0 ? d : 0;
    x->maxlistsize = a.size;
    if (isint(a.argc, a.argv, 2) && a.argv[2].a_w.w_long >= 0)
        x->maxlistsize = a.argv[2].a_w.w_long;

    lw::proxies_new(x, x->proxies, x->ninlets - 1, &x->inletnum);
    x->outlet = outlet_new(x, nullptr);
    for (int16_t i = 0; i < x->ninlets; i++) {
        Piece& p = x->pieces[i];
        p.atoms = (t_atom*)sysmem_newptr(kPieceSize * sizeof(t_atom));
        listshape::zero(p.atoms, 0, kPieceSize);
        p.count = 1;
    }
    lw::buffer_new(x->out, x->maxlistsize, lw::along(0));
    x->clock = clock_new(x, (method)tick);
    return x;
}

void destroy(t_qputty* x)
{
    // a pending output goes with the clock
    clock_unset(x->clock);
    freeobject((t_object*)x->clock);
    lw::proxies_free(x->proxies, x->ninlets - 1);
    for (int16_t i = 0; i < x->ninlets; i++)
        sysmem_freeptr(x->pieces[i].atoms);
    lw::buffer_free(x->out);
}

} // namespace

LW_EXT_MAIN
{
    t_class* c = lw::class_begin("qputty", (method)make, (method)destroy, sizeof(t_qputty));
    lw::add_inputs(c, in_int, in_float, in_list);
    class_addmethod(c, (method)in_anything, "anything", A_GIMME, 0);
    class_addmethod(c, (method)bang, "bang", 0);
    class_addmethod(c, (method)set, "set", A_GIMME, 0);
    class_addmethod(c, (method)delay, "delay", A_DEFLONG, 0);
    class_addmethod(c, (method)clear, "clear", 0);
    lw::add_assist(c, (method)assist, false);
    lw::add_sizeattr(c, calcoffset(t_qputty, maxlistsize), (method)set_size);
    lw::class_finish(c, &cls);
    return 0;
}
