// qquantize: numbers rounded to a number of decimal places, half to even.
#include "../unary.h"

namespace {

struct t_qquantize {
    lw::Box box;
    lw::Buffer result;    // the last result, for "bang"
    t_atom_long floatout; // results go out as floats
    double scale;         // ten to the places
    void* outlet;
};

constexpr t_atom_long kMostPlaces = 8;

// Half to even on |x| * scale; the count is kept in a double, so that a
// magnitude past the 32-bit range rounds to something defined.
double rounded(const t_qquantize* x, double v)
{
    double y = std::fabs(v) * x->scale;
    t_atom_long t = lw::trunc_long(y);
    double d = y - (double)t;
    double n = d > 0.5 ? (double)t + 1 : d < 0.5 ? (double)t : (t & 1) ? (double)t + 1 : (double)t;
    double r = n / x->scale;
    return v < 0 ? -r : r;
}

t_atom of_int(const t_qquantize* x, t_atom_long n)
{
    t_atom_long r = lw::trunc_long(rounded(x, (double)n));
    return x->floatout ? lw::afloat((double)r) : lw::along(r);
}

t_atom of_float(const t_qquantize* x, double f)
{
    double r = rounded(x, f);
    return x->floatout ? lw::afloat(r) : lw::along(lw::trunc_long(r));
}

// A single result is kept for "bang" and sent by its type; the float goes
// out as the double it was computed in.
void single(t_qquantize* x, const t_atom& a, double f)
{
    if (x->box.maxlistsize > 0) {
        x->result.atoms[0] = a;
        x->result.count = 1;
    }
    if (a.a_type == A_FLOAT)
        outlet_float(x->outlet, f);
    else
        outlet_int(x->outlet, a.a_w.w_long);
}

void in_int(t_qquantize* x, t_atom_long n)
{
    t_atom a = of_int(x, n);
    single(x, a, unary::num(a));
}

void in_float(t_qquantize* x, double f)
{
    double r = rounded(x, f);
    single(x, of_float(x, f), r);
}

void in_list(t_qquantize* x, t_symbol*, long argc, t_atom* argv)
{
    t_atom_long k = lw::fit(argc, x->box.maxlistsize);
    t_atom* r = x->result.atoms;
    for (t_atom_long i = 0; i < k; i++) {
        const t_atom& a = argv[i];
        if (a.a_type == A_LONG)
            r[i] = of_int(x, a.a_w.w_long);
        else if (a.a_type == A_FLOAT)
            r[i] = of_float(x, a.a_w.w_float);
        else
            object_post(nullptr, "Invalid List Member in Qquantize");
    }
    x->result.count = k;
    outlet_list(x->outlet, nullptr, k, r);
}

void bang(t_qquantize* x) { lw::out_numeric(x->outlet, x->result.count, x->result.atoms); }

// Every argument is read: any at all, the size pair included, makes the
// results floats; the first, as an int, is the places.
bool create(t_qquantize* x, lw::Args& a)
{
    x->floatout = a.argc > 0;
    t_atom_long places = a.argc > 0 ? atom_getlong(&a.argv[0]) : 0;
    if (places > kMostPlaces)
        places = kMostPlaces;
    if (places < -kMostPlaces)
        places = -kMostPlaces;
    x->scale = 1.0;
    for (t_atom_long i = 0; i < places; i++)
        x->scale *= 10.0;
    for (t_atom_long i = 0; i > places; i--)
        x->scale /= 10.0;
    x->result.count = x->box.maxlistsize > 0 ? 1 : 0;
    return true;
}

void assist(t_qquantize*, void*, long kind, long index, char* s)
{
    lw::assist_texts(kind, index, s, {"Numbers to round off", "List to Store"}, {"Rounded Values"});
}

} // namespace

LW_EXT_MAIN
{
    lw::Class<t_qquantize> c("qquantize", "Rounds numbers to a number of decimal places, half to even.");
    c.inlet("Numbers to round off", "A number or a list.");
    c.outlet(&t_qquantize::outlet, "Rounded Values");
    c.arg("places", "decimal places, -8 to 8 (default 0); any argument at all, an @maxlistsize pair too, makes the "
                    "results floats");
    c.listsize();
    c.size_pair_kept();
    c.buffer(&t_qquantize::result, lw::along(0));
    c.message("int", in_int, "Sends it rounded (to tens, hundreds ... for negative places).");
    c.message("float", in_float, "Sends it rounded; as an int, truncated, unless there were creation arguments.");
    c.message("list", in_list,
              "Sends every member rounded as a list, also of one member; a symbol is posted and its place keeps "
              "the previous result.");
    c.message("bang", bang, "Sends the last result again; before any input, the int 0.");
    c.create(create);
    c.assist(assist);
    return c.finish();
}
