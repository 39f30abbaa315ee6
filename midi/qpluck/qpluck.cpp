// qpluck: strums a stored chord one member after the other (or all at once),
// and plays single notes that either ring (harp) or cut the previous one
// (pick); every note ends through the note-off queue.
#include "lw.h"
#include "noteoffs.h"
#include "proxies.h"

namespace {

constexpr t_atom_long kQueueSize = 128;

struct t_qpluck {
    t_object ob;
    t_atom_long maxlistsize;
    t_clock* offclock;
    void* proxy[3];
    lw::Buffer chord; // its count is the chord count
    noteoffs::Queue<kQueueSize> queue;
    t_atom_long lastpitch;
    t_atom_long direction;
    t_atom_long strummode;
    t_atom_long harp;
    t_atom_long strumpos;
    t_atom_long velocity;
    t_atom_long rate;
    t_atom_long duration;
    t_atom_long inletnum;
    void* velout;
    void* pitchout;
    t_clock* strumclock;
};

t_class* qpluck_class = nullptr;

using noteoffs::off;

void play(t_qpluck* x, t_atom_long p)
{
    noteoffs::release(x->queue, p, off(x));
    outlet_int(x->velout, x->velocity);
    outlet_int(x->pitchout, p);
    if (noteoffs::full(x->queue))
        noteoffs::release_head(x->queue, off(x));
    x->lastpitch = p;
    noteoffs::insert(x->queue, x->offclock, p, noteoffs::offtime(gettime(), x->duration), off(x));
}

void offtick(t_qpluck* x) { noteoffs::off_tick(x); }
void flush(t_qpluck* x) { noteoffs::off_all(x); }

t_atom_long member(t_qpluck* x, t_atom_long i) { return x->chord.atoms[i].a_w.w_long; }

// --- strumming ----------------------------------------------------------------

void strumstep(t_qpluck* x)
{
    t_atom_long n = x->chord.count;
    if (n == 0)
        return;
    t_atom_long step = x->direction == noteoffs::Up ? 1 : -1;
    if (x->rate > 0) {
        t_atom_long pos = x->strumpos;
        x->strumpos = pos + step;
        if (pos >= 0 && pos < n)
            play(x, member(x, pos));
        if (x->strumpos >= 0 && x->strumpos < x->chord.count)
            clock_delay(x->strumclock, x->rate);
        return;
    }
    while (x->strumpos >= 0 && x->strumpos < x->chord.count) {
        t_atom_long pos = x->strumpos;
        x->strumpos = pos + step;
        play(x, member(x, pos));
    }
}

void strum(t_qpluck* x)
{
    x->strumpos = noteoffs::start_pass(x->strummode, x->direction, 0, x->chord.count - 1);
    strumstep(x);
}

// An empty list is ignored: it would clear the members but keep the count.
void in_list(t_qpluck* x, t_symbol*, long argc, t_atom* argv)
{
    t_atom_long size = x->maxlistsize;
    t_atom_long n = lw::fit(argc, size);
    if (n == 0)
        return;
    t_atom* a = x->chord.atoms;
    for (t_atom_long i = 0; i < n; i++) {
        if (lw::isnum(argv[i]))
            atom_setlong(&a[i], atom_getlong(&argv[i]));
        else
            object_post((t_object*)x, "Inapropriate List Member in Qqpluck");
    }
    for (t_atom_long i = n; i < size; i++)
        atom_setlong(&a[i], 0);
    if (n != 0)
        x->chord.count = n;
    if (lw::inlet(x) == 0)
        strum(x);
}

void setmode(t_qpluck* x, t_atom_long mode, long argc, t_atom* argv)
{
    x->strummode = mode;
    if (argc > 0)
        in_list(x, nullptr, argc, argv);
}

void up(t_qpluck* x, t_symbol*, long argc, t_atom* argv) { setmode(x, noteoffs::Up, argc, argv); }
void down(t_qpluck* x, t_symbol*, long argc, t_atom* argv) { setmode(x, noteoffs::Down, argc, argv); }
void updown(t_qpluck* x, t_symbol*, long argc, t_atom* argv) { setmode(x, noteoffs::UpDown, argc, argv); }

void bang(t_qpluck* x) { strum(x); }

// --- single notes ----------------------------------------------------------------

void in_int(t_qpluck* x, t_atom_long n)
{
    t_atom_long in = lw::inlet(x);
    if (in != 0) {
        noteoffs::set_default(in, n, x->velocity, x->duration, x->rate);
        return;
    }
    if (!x->harp)
        noteoffs::release(x->queue, x->lastpitch, off(x));
    play(x, n);
}

void in_float(t_qpluck* x, double f) { in_int(x, lw::trunc_long(f)); }

void setharp(t_qpluck* x, t_atom_long harp, long argc, t_atom* argv)
{
    if (argc > 0) {
        t_atom_long n = atom_getlong(argv);
        if (n != 0)
            in_int(x, n);
    }
    x->harp = harp;
}

void harp(t_qpluck* x, t_symbol*, long argc, t_atom* argv) { setharp(x, 1, argc, argv); }
void pick(t_qpluck* x, t_symbol*, long argc, t_atom* argv) { setharp(x, 0, argc, argv); }

void mute(t_qpluck* x, t_symbol*, long argc, t_atom* argv)
{
    if (argc == 0) {
        flush(x);
        return;
    }
    for (long i = 0; i < argc; i++)
        if (lw::isnum(argv[i]))
            noteoffs::release(x->queue, atom_getlong(&argv[i]), off(x));
}

t_max_err set_size(t_qpluck* x, void*, long argc, t_atom* argv)
{
    return lw::set_buffers(argc, argv, x->maxlistsize, lw::along(0), x->chord);
}

void assist(t_qpluck*, void*, long kind, long index, char* s)
{
    lw::assist_texts(kind, index, s, {"Pitch", "velocity", "Duration", "Rate"}, {"Pitch", "velocity"},
                     lw::Past::Last);
}

void* make(t_symbol*, long argc, t_atom* argv)
{
    t_qpluck* x = (t_qpluck*)object_alloc(qpluck_class);
    if (!x)
        return nullptr;
    lw::proxies_new(x, x->proxy, 3, &x->inletnum);
    x->velout = intout(x);
    x->pitchout = intout(x);
    lw::Args a = lw::scan_args(argc, argv);
    lw::buffers_new(x->maxlistsize, a.size, lw::along(0), x->chord);
    x->velocity = 64;
    x->duration = 1000;
    x->rate = 2;
    t_atom_long v[3] = {0, 0, 0};
    for (long i = 0; i < a.argc && i < 3; i++)
        v[i] = atom_getlong(&a.argv[i]);
    if (v[0] > 0)
        x->velocity = v[0];
    if (v[1] > 0)
        x->duration = v[1];
    if (v[2] > 0)
        x->rate = v[2];
    x->offclock = clock_new(x, (method)offtick);
    x->strumclock = clock_new(x, (method)strumstep);
    return x;
}

void destroy(t_qpluck* x)
{
    freeobject((t_object*)x->offclock);
    freeobject((t_object*)x->strumclock);
    lw::proxies_free(x->proxy, 3);
    lw::buffer_free(x->chord);
}

} // namespace

LW_EXT_MAIN
{
    t_class* c = lw::class_begin("qpluck", (method)make, (method)destroy, sizeof(t_qpluck));
    lw::add_inputs(c, in_int, in_float, in_list);
    class_addmethod(c, (method)up, "up", A_GIMME, 0);
    class_addmethod(c, (method)down, "down", A_GIMME, 0);
    class_addmethod(c, (method)updown, "updown", A_GIMME, 0);
    class_addmethod(c, (method)bang, "bang", 0);
    class_addmethod(c, (method)harp, "harp", A_GIMME, 0);
    class_addmethod(c, (method)pick, "pick", A_GIMME, 0);
    class_addmethod(c, (method)flush, "flush", 0);
    class_addmethod(c, (method)flush, "clear", 0);
    class_addmethod(c, (method)mute, "mute", A_GIMME, 0);
    lw::add_assist(c, (method)assist);
    lw::add_sizeattr(c, calcoffset(t_qpluck, maxlistsize), (method)set_size);
    lw::class_finish(c, &qpluck_class);
    return 0;
}
