// The object frame shared by every Listwerk external: class set-up, the
// package banner, assistance, list buffers, the maxlistsize attribute, the
// creation-argument scan, the stored-list and last-input rules and the three
// output rules. Compiled into each external; nothing here is shared at run
// time except the banner flag in the host's symbol table.
#pragma once

#include "maxapi.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace lw {

constexpr t_atom_long kDefaultListSize = 256;
constexpr t_atom_long kLargeListSize = 1024;
// The largest list size an object takes: 100 MB a buffer. Beyond it a size
// would only fail to allocate, or take the machine's memory, and crash.
constexpr t_atom_long kLargestListSize = 1 << 24;

inline t_atom along(t_atom_long v)
{
    t_atom a;
    atom_setlong(&a, v);
    return a;
}
inline t_atom afloat(double v)
{
    t_atom a;
    atom_setfloat(&a, v);
    return a;
}
inline t_atom asym(t_symbol* s)
{
    t_atom a;
    atom_setsym(&a, s);
    return a;
}
// An atom with no type: no value, and identical to no incoming atom.
inline t_atom anothing()
{
    t_atom a;
    a.a_type = A_NOTHING;
    a.a_w.w_long = 0;
    return a;
}
// Toward zero, saturated at the range of I, NaN to 0: always defined.
template <class I>
I trunc_to(double d)
{
    if (!(d == d))
        return 0;
    if (d >= (double)std::numeric_limits<I>::max())
        return std::numeric_limits<I>::max();
    if (d <= (double)std::numeric_limits<I>::min())
        return std::numeric_limits<I>::min();
    return (I)d;
}
inline t_atom_long trunc_long(double d) { return trunc_to<t_atom_long>(d); }
// How many of n incoming atoms fit into `room` slots.
inline t_atom_long fit(long n, t_atom_long room)
{
    if (n <= 0 || room <= 0)
        return 0;
    return n < room ? (t_atom_long)n : room;
}
inline bool isnum(const t_atom& a) { return a.a_type == A_LONG || a.a_type == A_FLOAT; }
inline t_atom_long inlet(void* x) { return proxy_getinlet((t_object*)x); }

// --- class set-up -------------------------------------------------------

// class_new with an A_GIMME new routine.
t_class* class_begin(const char* name, method newroutine, method freeroutine, long size);
// Registers in "box", stores the class pointer and posts the banner once per
// run of the host (unless the class is one of the few without it).
void class_finish(t_class* c, t_class** slot, bool banner = true);
// "int", "float" and "list", the inputs of nearly every object, with their
// handlers' types checked.
template <class T>
void add_inputs(t_class* c, void (*fint)(T*, t_atom_long), void (*ffloat)(T*, double),
                void (*flist)(T*, t_symbol*, long, t_atom*))
{
    class_addmethod(c, (method)fint, "int", A_LONG, 0);
    class_addmethod(c, (method)ffloat, "float", A_FLOAT, 0);
    class_addmethod(c, (method)flist, "list", A_GIMME, 0);
}
// Posts the package banner if no external of the package has posted it yet.
void banner();
// The list-size attribute, its setter and its saved flag.
void add_sizeattr(t_class* c, long offset, method setter, const char* name = "maxlistsize");
// "assist" and "inletinfo" bound in one go.
void add_assist(t_class* c, method assist, bool inletinfo = true);
// Copies a fixed assistance text into the host's buffer.
void assist_copy(char* dst, const char* text);

// Picks one of the texts of a two-inlet, one-outlet object by the common
// pattern: inlet 0 / other inlets, outlet 0 / "default".
void assist_common(long kind, long index, char* dst, const char* in0, const char* in1, const char* out0);

// The text of `index` in a table; any index outside it takes the last text.
template <std::size_t N>
const char* text_or_last(const char* const (&texts)[N], long index)
{
    return texts[index >= 0 && index < (long)N ? index : (long)N - 1];
}
// The text of `index` in a table; any index outside it answers "default".
template <std::size_t N>
const char* text_or_default(const char* const (&texts)[N], long index)
{
    return index >= 0 && index < (long)N ? texts[index] : "default";
}

// What an outlet index past its table answers.
enum class Past { Default, Last };

// Assistance from one table of texts per side: an inlet past its table takes
// the last text (it serves all the inlets to its right), an outlet "default"
// or, for objects that say so, the last text as well.
template <std::size_t I, std::size_t O>
void assist_texts(long kind, long index, char* dst, const char* const (&in)[I], const char* const (&out)[O],
                  Past past = Past::Default)
{
    if (kind == ASSIST_INLET)
        assist_copy(dst, text_or_last(in, index));
    else
        assist_copy(dst, past == Past::Last ? text_or_last(out, index) : text_or_default(out, index));
}

// --- list buffers ---------------------------------------------------------

struct Buffer {
    t_atom* atoms;
    t_atom_long count;
};

// A block of `size` atoms, every slot `fill`, count 0.
void buffer_new(Buffer& b, t_atom_long size, const t_atom& fill);
void buffer_free(Buffer& b);
// Resizes from `oldsize` to `newsize` atoms keeping the leading contents;
// slots gained hold `fill`; the count is clipped to the new size.
void buffer_resize(Buffer& b, t_atom_long oldsize, t_atom_long newsize, const t_atom& fill);
// Every one of the `size` slots becomes `a`; count 1 (0 when size is 0).
void buffer_setall(Buffer& b, t_atom_long size, const t_atom& a);
// Slots 0..k-1 the atoms, the rest `fill`; count k = min(argc, size).
void buffer_setlist(Buffer& b, t_atom_long size, const t_atom& fill, long argc, const t_atom* argv);
// Creation arguments into a stored list: none, one (every slot), or several.
void buffer_setargs(Buffer& b, t_atom_long size, const t_atom& fill, long argc, const t_atom* argv);
// Copies at most `size` atoms in; returns the count kept.
t_atom_long buffer_copy(Buffer& b, t_atom_long size, long argc, const t_atom* argv);

// Several buffers of one size and fill, made in turn at creation; the size
// is recorded first.
template <class... B>
void buffers_new(t_atom_long& size, t_atom_long n, const t_atom& fill, B&... bufs)
{
    size = n;
    (buffer_new(bufs, n, fill), ...);
}
template <class... B>
void buffers_free(B&... bufs)
{
    (buffer_free(bufs), ...);
}
// Slots 0..k-1 the atoms as `convert` makes them, the rest `fill`; count
// k = min(argc, size).
template <class Convert>
void buffer_setlist_as(Buffer& b, t_atom_long size, const t_atom& fill, long argc, const t_atom* argv,
                       Convert convert)
{
    t_atom_long k = argc < size ? (t_atom_long)argc : size;
    if (k < 0)
        k = 0;
    for (t_atom_long i = 0; i < k; i++)
        b.atoms[i] = convert(argv[i]);
    for (t_atom_long i = k; i < size; i++)
        b.atoms[i] = fill;
    b.count = k;
}

// --- creation arguments -----------------------------------------------------

struct Args {
    long argc;        // list arguments, the size pair removed
    t_atom* argv;
    t_atom_long size; // maxlistsize to use
    t_symbol* name = nullptr; // the name the box was created under (a class name or an alias)
};

enum class SizeDefault { GrowWithCount, Fixed };

// The "@maxlistsize N" scan. `base` is the default size (256, or 1024 for a
// few objects); with GrowWithCount the whole argument count raises it.
Args scan_args(long argc, t_atom* argv, t_atom_long base = kDefaultListSize,
               SizeDefault rule = SizeDefault::GrowWithCount, const char* attr = "@maxlistsize");

// The setter's reading of its argument: false when the size must not change
// (negative, or larger than kLargestListSize, which is posted).
bool setter_size(long argc, const t_atom* argv, t_atom_long* size, const char* name = "maxlistsize");

// The whole maxlistsize setter of an object whose buffers all grow with one
// fill atom: each resized in turn, then the new size recorded.
template <class... B>
t_max_err set_buffers(long argc, const t_atom* argv, t_atom_long& size, const t_atom& fill, B&... bufs)
{
    t_atom_long n;
    if (setter_size(argc, argv, &n)) {
        (buffer_resize(bufs, size, n, fill), ...);
        size = n;
    }
    return MAX_ERR_NONE;
}

// --- the element-wise core: stored list, result, last input ------------------

struct ListCore {
    t_atom_long maxlistsize;
    Buffer stored;
    Buffer out;
    Buffer last;
};

void core_new(ListCore& c, t_atom_long size, const t_atom& fill);
void core_free(ListCore& c);
void core_resize(ListCore& c, t_atom_long newsize, const t_atom& fill);
// Last input remembered from a left-inlet message.
void core_remember(ListCore& c, long argc, const t_atom* argv);
// "clear": stored slots to the fill, last input to the clear value, counts 1.
void core_clear(ListCore& c, const t_atom& fill, const t_atom& clearvalue);

// "bang": hands the remembered input to the object's own handlers.
template <class T>
void repeat_last(T* x, const Buffer& last, void (*fint)(T*, t_atom_long), void (*ffloat)(T*, double),
                 void (*flist)(T*, t_symbol*, long, t_atom*))
{
    if (last.count == 0)
        return;
    if (last.count == 1) {
        const t_atom& a = last.atoms[0];
        if (a.a_type == A_LONG)
            fint(x, a.a_w.w_long);
        else if (a.a_type == A_FLOAT)
            ffloat(x, a.a_w.w_float);
        return;
    }
    flist(x, gensym("list"), last.count, last.atoms);
}

// A number handed to the object's list handler as a one-member list, for
// objects that treat the two alike.
template <class T>
void as_list(T* x, void (*list)(T*, t_symbol*, long, t_atom*), t_atom a)
{
    list(x, nullptr, 1, &a);
}

// --- output rules ----------------------------------------------------------------

// One member by its type (a symbol alone as a message), anything else a list.
void out_numeric(void* outlet, long n, t_atom* atoms);
// One member as above, several as a list; no member sends nothing.
void out_single_or_list(void* outlet, long n, t_atom* atoms);
// As single-or-list, but several members led by a symbol go out as a message.
void out_message(void* outlet, long n, t_atom* atoms);
// One atom by its type.
void out_atom(void* outlet, const t_atom& a);

} // namespace lw
