// qputty: one piece per inlet; any input replaces its piece and sends all the
// pieces joined, at once or the delay after the last of a burst.
#include "../listshape.h"

#include <cstdint>

namespace {

constexpr int16_t kMinInlets = 2;
constexpr int16_t kMaxInlets = 32;
// Each piece has a fixed block of 256 atoms, so longer input lists and messages are cut to it.
constexpr int16_t kPieceSize = 256;

// atoms points to a kPieceSize block allocated in create and freed in destroy; count is how many
// of those atoms are in use.
struct Piece {
    t_atom* atoms;
    int16_t count;
};

struct t_qputty {
    lw::Box box;
    int16_t ninlets;
    // Sized for the most inlets, but only the first ninlets entries get a buffer.
    Piece pieces[kMaxInlets];
    lw::Buffer out;
    t_atom_long delay;
    t_clock* clock;
    void* outlet;
};

void send(t_qputty* x)
{
    // Joins the pieces left to right into out, cutting when maxlistsize is reached. With
    // maxlistsize 5 and pieces of 3 and 4 atoms, all 3 go in, then 2 of the 4, and any later
    // pieces add nothing.
    t_atom_long n = 0;
    for (int16_t i = 0; i < x->ninlets; i++) {
        const Piece& p = x->pieces[i];
        t_atom_long k = lw::fit(p.count, x->box.maxlistsize - n);
        for (t_atom_long j = 0; j < k; j++)
            x->out.atoms[n + j] = p.atoms[j];
        n += k;
    }
    x->out.count = n;
    outlet_list(x->outlet, nullptr, n, x->out.atoms);
}

// The clock's callback: the delayed output goes out from here.
void tick(t_qputty* x) { send(x); }

Piece& piece(t_qputty* x)
{
    // An inlet index outside the pieces falls back to the first piece.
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
    // With delay 0, the joined list is sent from within the input handler itself.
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
    // A list longer than 256 keeps its first 256 members. An empty list leaves the piece empty, so
    // it adds nothing to the joined output.
    t_atom_long k = lw::fit(argc, kPieceSize);
    for (t_atom_long i = 0; i < k; i++)
        p.atoms[i] = argv[i];
    // k is at most 256, which fits the int16_t count.
    p.count = (int16_t)k;
    changed(x);
}

void in_anything(t_qputty* x, t_symbol* s, long argc, t_atom* argv)
{
    clock_unset(x->clock);
    Piece& p = piece(x);
    // message_copy writes at most kPieceSize atoms and returns how many it wrote.
    p.count = (int16_t)lw::message_copy(p.atoms, kPieceSize, s, argc, argv);
    changed(x);
}

// Sends at once without unsetting the clock, so an output already scheduled still follows.
void bang(t_qputty* x) { send(x); }

void set(t_qputty* x, t_symbol*, long argc, t_atom* argv)
{
    // Members beyond the inlet count are ignored, and each piece that is set becomes exactly one
    // atom. Pieces to the right keep their contents, the clock is not touched, and nothing is
    // sent.
    long k = argc < x->ninlets ? argc : x->ninlets;
    for (long i = 0; i < k; i++)
        set_one(x->pieces[i], argv[i]);
}

void delay(t_qputty* x, t_atom_long n)
{
    // Only a positive value replaces the delay, so once it is nonzero, no message can bring it
    // back to 0.
    if (n > 0)
        x->delay = n;
}

void clear(t_qputty* x)
{
    // Each piece becomes the single int 0 rather than empty, so the next output still has one 0
    // per inlet.
    for (int16_t i = 0; i < x->ninlets; i++)
        set_one(x->pieces[i], lw::along(0));
}

bool isint(long argc, const t_atom* argv, long i) { return i < argc && argv[i].a_type == A_LONG; }

// The positional arguments are those before an "@maxlistsize" pair.
long count_inlets(const lw::Args& a)
{
    // A missing or non-int first argument gives 2. The result is clamped to 2 .. 32, so 50 gives
    // 32 and 1 gives 2.
    t_atom_long n = isint(a.argc, a.argv, 0) ? a.argv[0].a_w.w_long : kMinInlets;
    return n < kMinInlets ? kMinInlets : n > kMaxInlets ? kMaxInlets : n;
}

// The third argument, when an int, is the list size (cut to the frame's cap).
t_atom_long size_argument(const lw::Args& a)
{
    // A missing, non-int or negative third argument gives -1; otherwise its value is returned.
    return isint(a.argc, a.argv, 2) && a.argv[2].a_w.w_long >= 0 ? a.argv[2].a_w.w_long : -1;
}

bool create(t_qputty* x, lw::Args& a)
{
    x->ninlets = (int16_t)count_inlets(a);
    // A missing, non-int or non-positive delay argument gives 0, meaning output at once.
    t_atom_long d = isint(a.argc, a.argv, 1) ? a.argv[1].a_w.w_long : 0;
    x->delay = d > 0 ? d : 0;
    for (int16_t i = 0; i < x->ninlets; i++) {
        Piece& p = x->pieces[i];
        p.atoms = (t_atom*)sysmem_newptr(kPieceSize * sizeof(t_atom));
        listshape::zero(p.atoms, 0, kPieceSize);
        // Each piece starts as one int 0, so the first output has one member per inlet.
        p.count = 1;
    }
    return true;
}

void destroy(t_qputty* x)
{
    // Frees the same ninlets buffers that create allocated.
    for (int16_t i = 0; i < x->ninlets; i++)
        sysmem_freeptr(x->pieces[i].atoms);
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qputty> c("qputty", "Keeps one piece per inlet and sends all the pieces joined whenever one "
                                     "changes, at once or the delay after the last of a burst.");
    // every inlet causes output, so none is cold
    c.inlet("Insert in list and output", "Any input replaces this inlet's piece; the pieces go out joined.");
    c.inlets_from_args(count_inlets, "the first argument, 2 to 32 (2 when it is not an int)");
    c.outlet(&t_qputty::outlet, "List");
    c.arg("inlets", "the number of inlets and pieces, 2 to 32");
    c.arg("delay", "ms from the last input to the output (0: at once)");
    c.arg("maxlistsize", "the list size, when an int (else @maxlistsize)");
    c.listsize(lw::kDefaultListSize, lw::SizeDefault::Fixed);
    c.size_from_args(size_argument);
    c.buffer(&t_qputty::out, lw::along(0));
    c.clock(&t_qputty::clock, tick);
    c.create(create);
    c.destroy(destroy);
    c.inputs(in_int, in_float, in_list, "Replaces this inlet's piece (a list is cut to 256 members) and sends.");
    c.message("anything", in_anything, "Replaces this inlet's piece with the message, selector first, and sends.",
              lw::at_every_inlet);
    c.message("bang", bang, "Sends the pieces joined now, leaving a pending output armed.", lw::at_every_inlet);
    c.message("set", set, "Sets the pieces from the left, one member each, without output.", lw::at_every_inlet);
    c.message("delay", delay, "The delay in ms (0 or less keeps the old one).", lw::optional_at_every_inlet);
    c.message("clear", clear, "Sets every piece to 0, without output.", lw::at_every_inlet);
    c.no_inletinfo();
    return c.finish();
}
