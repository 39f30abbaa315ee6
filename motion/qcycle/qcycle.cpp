// qcycle: a loop index from a start to an end, one index per bang that comes
// back to the right inlet. Its outputs leave from the host's queue, never
// inside the message that caused them, so that a long feedback loop does not
// nest.
#include "object.h"

#include <limits>

namespace {

struct t_qcycle {
    lw::Box box;
    void* index_out;
    void* done_out;
    t_qelem* emit; // sends the index
    t_qelem* done; // sends the done bang
    t_atom_long index;
    t_atom_long start;
    t_atom_long end;
    t_atom_long running;
};

void step(t_qcycle* x)
{
    if (x->index < x->end)
        qelem_set(x->emit);
    else {
        qelem_set(x->done);
        x->running = 0;
    }
}

// The index moves on before it goes out: a bang fed straight back from the
// outlet already sees the next index.
void emit(t_qcycle* x)
{
    t_atom_long i = x->index;
    if (x->index < std::numeric_limits<t_atom_long>::max())
        x->index++;
    outlet_int(x->index_out, i);
}

void done(t_qcycle* x) { outlet_bang(x->done_out); }

void begin(t_qcycle* x)
{
    x->index = x->start;
    x->running = 1;
    step(x);
}

void bang(t_qcycle* x)
{
    switch (lw::inlet(x)) {
    case 0:
        begin(x);
        break;
    case 1:
        break;
    default:
        if (x->running)
            step(x);
        break;
    }
}

void in_int(t_qcycle* x, t_atom_long n)
{
    switch (lw::inlet(x)) {
    case 0:
        x->start = n;
        begin(x);
        break;
    case 1:
        x->start = n;
        break;
    default:
        x->end = n;
        break;
    }
}

void in_float(t_qcycle* x, double f) { in_int(x, lw::trunc_long(f)); }

void in_list(t_qcycle* x, t_symbol*, long argc, t_atom* argv)
{
    if (argc <= 0)
        return;
    if (argc == 1) {
        if (lw::isnum(argv[0]))
            in_int(x, lw::trunc_long(atom_getfloat(&argv[0])));
        return;
    }
    x->start = lw::trunc_long(atom_getfloat(&argv[0]));
    x->end = lw::trunc_long(atom_getfloat(&argv[1]));
    if (lw::inlet(x) == 0)
        begin(x);
}

void resume(t_qcycle* x)
{
    x->running = 1;
    step(x);
}

void pause(t_qcycle* x) { x->running = 0; }

// An index still waiting to go out is not sent after a stop.
void stop(t_qcycle* x)
{
    if (x->running)
        outlet_bang(x->done_out);
    x->running = 0;
    x->index = x->start;
    qelem_unset(x->emit);
}

bool create(t_qcycle* x, lw::Args& a)
{
    if (a.argc == 1)
        x->end = lw::trunc_long(atom_getfloat(&a.argv[0]));
    else if (a.argc >= 2) {
        x->start = lw::trunc_long(atom_getfloat(&a.argv[0]));
        x->end = lw::trunc_long(atom_getfloat(&a.argv[1]));
    }
    x->index = x->start;
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qcycle> c("qcycle", "A loop index from a start to an end, one index per bang fed back, sent from "
                                    "the host's queue so that long loops do not nest.");
    c.inlet("bang to start", "bang starts the loop at the start index; an int is the start index and starts.");
    c.inlet("Start index", "The start index.");
    c.inlet("End index & bang for looping", "An int is the end index (not output); a bang steps the loop.");
    c.outlet(&t_qcycle::index_out, "Loop index", lw::OutletKind::Any, "Each index, from the queue.");
    c.outlet(&t_qcycle::done_out, "Bang when done", lw::OutletKind::Any, "A bang when the loop reaches the end.");
    c.arg("end", "one argument: the end index (start 0)");
    c.arg("start end", "two: the start and end indices");
    c.qelem(&t_qcycle::emit, emit);
    c.qelem(&t_qcycle::done, done);
    c.message("bang", bang, "Left: starts the loop; right: the next index.", lw::at_every_inlet);
    c.message("int", in_int, "Left: the start index, and starts; middle: the start; right: the end.",
              lw::at_every_inlet);
    c.message("float", in_float, "As int, truncated.", lw::at_every_inlet);
    c.message("list", in_list, "start end; at the left inlet it also starts.", lw::at_every_inlet);
    c.message("start", begin, "Starts the loop at the start index.");
    c.message("continue", resume, "Goes on from the present index.");
    c.message("pause", pause, "Stops stepping, keeping the index.");
    c.message("stop", stop, "Stops (the done bang at once when running); back to the start index.");
    c.create(create);
    return c.finish();
}
