// qsummit: the largest member of a list above a threshold, and its position.
#include "../rank.h"

namespace {

// found records whether peak and position come from an input received since the threshold was last
// set; bang sends them only then.
struct t_qsummit {
    lw::Box box;
    rank::Extreme threshold;
    t_atom peak;
    t_atom_long position;
    t_atom_long found;
    void* positionout; // left
    void* peakout;     // right
};

// The peak goes out on the right before the position goes out on the left.
void send(t_qsummit* x)
{
    lw::out_atom(x->peakout, x->peak);
    outlet_int(x->positionout, x->position);
}

void found(t_qsummit* x, const t_atom& a, long c)
{
    x->peak = a;
    x->position = (t_atom_long)c;
    x->found = 1;
    send(x);
}

void in_list(t_qsummit* x, t_symbol*, long argc, t_atom* argv)
{
    // Only a member strictly above the running extreme wins. With threshold 0, the list 3 5 5 2
    // gives peak 5 at position 1. A result of -1 means no member beat the threshold.
    long c = rank::scan(argv, argc, x->threshold, +1);
    // Cleared before the outcome is known, so a list with no peak stops bang from resending an
    // older one.
    x->found = 0;
    if (c >= 0)
        found(x, argv[c], c);
}

// A number skips the threshold test entirely.
void in_int(t_qsummit* x, t_atom_long n) { found(x, lw::along(n), 0); }
void in_float(t_qsummit* x, double f) { found(x, lw::afloat(f), 0); }

// Only at the left inlet: the right one only stores.
void bang(t_qsummit* x)
{
    if (x->found && !lw::inlet(x))
        send(x);
}

// A new threshold forgets the peak. A float's double is kept as it came.
void set_threshold(t_qsummit* x, long, double v)
{
    // A value of 2.5 is held as int 2 and double 2.5, so an int 2 does not beat it, while an int 3
    // or a float 2.6 does.
    x->threshold = rank::Extreme::of(v);
    x->found = 0;
}

bool create(t_qsummit* x, lw::Args& a)
{
    x->threshold = rank::Extreme::of((t_atom_long)-2147483647);
    // A symbol argument leaves the default in place.
    if (a.argc > 0 && lw::isnum(a.argv[0]))
        x->threshold = rank::Extreme::of(a.argv[0]);
    x->peak = lw::along(0);
    x->position = 0;
    x->found = 0;
    return true;
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qsummit> c("qsummit", "Finds the largest member of a list above a threshold, and its position.");
    c.inlet("List to Process", "A list to search; a number is itself the peak, at position 0.");
    c.number_inlet("Threshold", set_threshold, nullptr, "The threshold a peak must exceed; forgets the last peak.");
    c.outlet(&t_qsummit::positionout, "Position of peak value", lw::OutletKind::Any, "The peak's position.");
    c.outlet(&t_qsummit::peakout, "Peak value", lw::OutletKind::Any, "The peak.");
    c.arg("threshold", "what a peak must exceed (default -2147483647)");
    c.create(create);
    c.inputs(in_int, in_float, in_list,
             "A list: its first largest member above the threshold, if any. A number: itself at position 0.");
    c.message("bang", bang, "Sends the last peak again, if one was found since the threshold was set.");
    return c.finish();
}
