// qrhythm: steps through an on/off pattern, one step per bang, banging for
// the "on" steps and at each start over.
#include "object.h"

namespace {

// Holds an on/off pattern and a read position. store fills the pattern from a list, step reads one
// entry per bang and moves the position on, and in_list, set and create change the pattern or the
// position between steps. The position may be left anywhere; only step brings it back into range,
// so the pattern length and the position need not agree in between.
struct t_qrhythm {
    lw::Box box;
    t_atom_long position;
    lw::Buffer pattern; // values as ints
    void* onoutlet;
    void* startoutlet;
};

// Copies as many members as lw::fit allows, each read with atom_getlong, so 2.7 is stored as 2.
void store(t_qrhythm* x, long argc, const t_atom* argv)
{
    lw::Buffer& p = x->pattern;
    p.count = lw::fit(argc, x->box.maxlistsize);
    for (t_atom_long i = 0; i < p.count; i++)
        p.atoms[i] = lw::along(atom_getlong(&argv[i]));
}

// A position outside the pattern (set, or a pattern that shrank) starts over;
// an empty pattern gives only the start-over bang.
void step(t_qrhythm* x)
{
    lw::Buffer& p = x->pattern;
    if (x->position < 0 || x->position >= p.count)
        x->position = 0;
    // The start-over bang goes out before the step's own bang: with the pattern 1 0 1, bangs give
    // start then on, nothing, on, then start and on again.
    if (x->position == 0)
        outlet_bang(x->startoutlet);
    if (p.count == 0)
        return;
    t_atom_long v = p.atoms[x->position].a_w.w_long;
    x->position++;
    if (v != 0)
        outlet_bang(x->onoutlet);
}

// Only checks step n; an n outside the pattern sends nothing, and the position never moves.
void in_int(t_qrhythm* x, t_atom_long n)
{
    if (n >= 0 && n < x->pattern.count && x->pattern.atoms[n].a_w.w_long != 0)
        outlet_bang(x->onoutlet);
}

void in_float(t_qrhythm* x, double f) { in_int(x, lw::trunc_long(f)); }

void in_list(t_qrhythm* x, t_symbol*, long argc, t_atom* argv)
{
    store(x, argc, argv);
    // At the right inlet the position stays, even past the new end; the next step then starts
    // over.
    if (lw::inlet(x) == 0)
        x->position = 0;
}

// No range check here: step resets an out-of-range position to 0.
void set(t_qrhythm* x, t_atom_long n) { x->position = n; }

bool create(t_qrhythm* x, lw::Args& a)
{
    // With no arguments the pattern is the single step 0, so every bang sends only the start-over
    // bang.
    if (a.argc == 0) {
        t_atom zero = lw::along(0);
        store(x, 1, &zero);
        object_post(nullptr, "no args");
        return true;
    }
    store(x, a.argc, a.argv);
    if (a.argc == 1)
        object_post(nullptr, "1 arg");
    else
        object_post(nullptr, "%lld args", (long long)x->pattern.count);
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qrhythm> c("qrhythm", "Steps through an on/off pattern, one step per bang.");
    c.inlet("Bang to step, list to change pattern and restart", "bang steps; a list is a new pattern from the start.");
    c.inlet("change pattern in midstream", "A list is a new pattern; the position stays.");
    c.outlet(&t_qrhythm::onoutlet, "Bang in pattern");
    c.outlet(&t_qrhythm::startoutlet, "Bang on start over");
    c.arg("pattern", "the steps, nonzero on (each read as an int); none: the single step 0");
    c.listsize();
    c.buffer(&t_qrhythm::pattern, lw::along(0));
    c.message("bang", step, "The next step: a bang at the left when it is on, at the right first when it starts over.",
              lw::at_every_inlet);
    c.message("int", in_int, "Bangs the left outlet when step n is on; the position does not move.", lw::at_every_inlet);
    c.message("float", in_float, "As int, truncated.", lw::at_every_inlet);
    c.message("list", in_list, "A new pattern (as ints); at the left the position returns to 0.", lw::at_every_inlet);
    c.message("set", set, "Sets the position.", lw::at_every_inlet);
    c.create(create);
    return c.finish();
}
