// The object frame shared by every Listwerk external: class set-up, the
// package banner, assistance, list buffers, the maxlistsize attribute, the
// creation-argument scan, the stored-list and last-input rules and the three
// output rules. Compiled into each external; nothing here is shared at run
// time except the banner flag in the host's symbol table.
#pragma once

#include "maxapi.h"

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
// Toward zero, saturated at the 32-bit range, NaN to 0: always defined.
inline t_atom_long trunc_long(double d)
{
    if (!(d == d))
        return 0;
    if (d >= 2147483647.0)
        return INT32_MAX;
    if (d <= -2147483648.0)
        return INT32_MIN;
    return (t_atom_long)d;
}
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

// The setter's work for objects whose buffers all grow with integer 0:
// resizes each to n atoms and records the new size.
template <class... B>
void resize_zeroed(t_atom_long& size, t_atom_long n, B&... bufs)
{
    t_atom zero = along(0);
    (buffer_resize(bufs, size, n, zero), ...);
    size = n;
}

// --- creation arguments -----------------------------------------------------

struct Args {
    long argc;        // list arguments, the size pair removed
    t_atom* argv;
    t_atom_long size; // maxlistsize to use
};

enum class SizeDefault { GrowWithCount, Fixed };

// The "@maxlistsize N" scan. `base` is the default size (256, or 1024 for a
// few objects); with GrowWithCount the whole argument count raises it.
Args scan_args(long argc, t_atom* argv, t_atom_long base = kDefaultListSize,
               SizeDefault rule = SizeDefault::GrowWithCount, const char* attr = "@maxlistsize");

// The setter's reading of its argument: false when the size must not change
// (negative, or larger than kLargestListSize, which is posted).
bool setter_size(long argc, const t_atom* argv, t_atom_long* size, const char* name = "maxlistsize");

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
