// Host-internal records shared by the host library's sources.
#pragma once

#include "lwhost.h"
#include "maxapi.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace host {

// Declared argument kinds of a typed method.
enum Kind : uint8_t { K_LONG, K_FLOAT, K_SYM };
constexpr int kMaxArgs = 4;

union Arg {
    t_atom_long l;
    double f;
    t_symbol* s;
};
using Thunk = void (*)(method fn, void* x, const Arg* args);

struct Method {
    method fn = nullptr;
    Thunk thunk = nullptr; // typed methods
    bool gimme = false;
    bool cant = false;
    uint8_t nargs = 0;
    Kind kinds[kMaxArgs] = {};
    // the signature is exactly (x, long) / (x, double) / (x): called directly
    bool direct = false;
};

struct Attr;

struct Class {
    std::string name;
    t_symbol* sym = nullptr;
    method newfn = nullptr;
    method freefn = nullptr;
    long size = 0;
    // resolved once, so that the common messages need no lookup
    Method* mint = nullptr;
    Method* mfloat = nullptr;
    Method* mlist = nullptr;
    Method* mbang = nullptr;
    Method* manything = nullptr;
    method assist = nullptr;
    std::unordered_map<t_symbol*, Method*> methods;
    std::vector<Attr*> attrs;
    // set for the host's own objects (proxies, clocks, ...): how freeobject releases them
    void (*destroy)(t_object*) = nullptr;
};

// Pseudo-classes of the host's own objects; o_class points at one of these.
extern t_class* const kProxyClass;
extern t_class* const kClockClass;
extern t_class* const kQelemClass;
extern t_class* const kAttrClass;
extern t_class* const kInletClass;

struct Attr {
    t_object hdr;
    t_symbol* name;
    t_symbol* type;
    long offset;
    method getter;
    method setter;
    bool save;
};

struct Outlet;

// A patch cord. Where the target's int or list method can be called as it
// is, the cord holds it, so that a message along the cord needs no lookup.
struct Cord {
    t_object* to;
    long inlet;
    method fint;       // (x, long), or null
    method flist;      // (x, sym, argc, argv), or null
    t_atom_long* cell; // the target's inlet cell, or null
};

struct Outlet {
    t_object* owner;
    long index;
    bool observed;
    std::vector<Cord> cords;
};

enum class InletKind : uint8_t { None, Proxy, IntIn };
struct InletSlot {
    InletKind kind = InletKind::None;
    t_symbol* insel = nullptr; // "in1", ... for typed inlets
    void* handle = nullptr;
};

struct Proxy {
    t_object hdr;
    t_object* owner;
    long id;
};

struct IntInlet {
    t_object hdr;
    t_object* owner;
    long id;
};

} // namespace host

struct t_hostinfo {
    host::Class* cls;
    std::string label;
    t_atom_long* cell = nullptr;
    std::vector<host::InletSlot> inlets; // index 0 is the object's own
    std::vector<host::Outlet*> outlets;  // leftmost first
    // the outlets whose cords lead here, one entry per cord, so that freeing
    // the box touches only its own cords
    std::vector<host::Outlet*> incoming;
    bool freeing = false;
};

// t_class is the host's class record.
struct t_class : host::Class {};

namespace host {
// dispatch (classes.cpp)
void deliver(t_object* x, long inlet, t_symbol* sel, long argc, t_atom* argv);
void report(lw_event kind, const std::string& text);
// A report about one box: the embedder learns which through lw_text_box.
void report_about(t_object* box, lw_event kind, const std::string& text);
// A delivery from outside starts: a stack overflow before it is over.
void settle();
// True for a box made by lw_box_new and not yet freed.
bool is_box(const void* p);
// Box bookkeeping: a cord's target learns of it; freeing forgets x's cords.
void note_cord(t_object* to, Outlet* from);
void forget_cords_to(t_object* x);
std::string vformat(const char* fmt, va_list ap);
// scheduler (sched.cpp)
void sched_forget_owner(void* owner);
void clock_destroy(t_object* c);
void qelem_destroy(t_object* q);
void release_box(t_object* x);
extern std::vector<t_object*>* g_creating;
// Why expressions asked for by the new routine that is running were refused.
extern std::vector<std::string>* g_refused;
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
// well-known symbols
struct Syms {
    t_symbol *s_int, *s_float, *s_list, *s_bang, *s_anything, *s_empty;
};
const Syms& syms();
} // namespace host
