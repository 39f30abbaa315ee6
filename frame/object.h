// One declaration per object. An external states what it is (name, one-line
// description, inlets and outlets with their texts, messages, list buffers,
// clocks, creation arguments) with lw::Class<T> in its `main`, plus the
// behaviour that is its own; the frame registers the class, makes, resizes and
// frees the buffers, routes the cold inlets, answers assistance and generates
// the list-size setter. The same declaration is kept as plain data (lw::Decl)
// so that the reference pages, lwhost's help and the conformance pass read it.
#pragma once

#include "lw.h"
#include "message.h"

#include <cstdint>
#include <type_traits>

namespace lw {

// What every declared object starts with: the host's header, the inlet cell
// the proxies share, the list size (the attribute, where there is one) and
// the proxies the frame made.
struct Box {
    t_object ob;
    t_atom_long inletnum;
    t_atom_long maxlistsize;
    void** proxies;
    long nproxies;
};

constexpr int kDeclInlets = 40;
constexpr int kDeclOutlets = 16;
constexpr int kDeclMessages = 48;
constexpr int kDeclBuffers = 12;
constexpr int kDeclArgs = 12;
constexpr int kDeclClocks = 8;
constexpr int kDeclAliases = 8;

enum class OutletKind : uint8_t { Any, Int, Bang };
enum class InletKind : uint8_t { Proxy, Typed }; // Typed: intin, messages "in1" ...

// What a cold inlet does with an int, float or list. Own: the object's own
// handlers (which ask lw::inlet). Store: into a declared buffer. Set: into a
// number field. Call: one handler of the object for all three.
enum class RuleKind : uint8_t { Own, StoreCopy, StoreFill, SetLong, SetDouble, Call };

// --- the declaration as plain data ------------------------------------------

struct IoDecl {
    const char* assist; // the assistance text
    const char* doc;    // what it is for, in the reference
    uint8_t kind;       // OutletKind or InletKind
    RuleKind rule;
};

struct MessageDecl {
    const char* selector;
    const char* args; // "int", "float", "symbol", "list", "int int", "" ...
    const char* doc;
    uint64_t inlets; // bit k: taken at inlet k (bit 63: every inlet)
    bool optional;   // the typed arguments may be left out
};
constexpr uint64_t kEveryInlet = 1ull << 63;

struct ArgDecl {
    const char* name;
    const char* doc;
};

struct BufferDecl {
    long offset; // of the lw::Buffer in the instance
    t_atom fill; // slots that nothing has set, and slots gained by growing
    bool fromargs; // filled from the creation arguments (none, one, several)
    bool ownresize = false; // the object moves its contents when the size changes
};

struct SizeDecl {
    bool present = false;
    const char* name = "maxlistsize";
    t_atom_long base = kDefaultListSize;
    SizeDefault rule = SizeDefault::GrowWithCount;
    long scanlimit = 0; // the "@" pair is looked for in this many arguments (0: all)
    bool keeppair = false; // the pair also stays among the arguments the object reads
};

struct Decl {
    const char* name = nullptr;
    const char* description = nullptr;
    IoDecl inlets[kDeclInlets] = {};
    int ninlets = 0;
    const char* inletsvary = nullptr; // how the creation arguments set the count, or null
    IoDecl outlets[kDeclOutlets] = {};
    int noutlets = 0;
    const char* outletsvary = nullptr;
    Past pastoutlets = Past::Default;
    Past pastinlets = Past::Last; // what an inlet index past the texts answers
    MessageDecl messages[kDeclMessages] = {};
    int nmessages = 0;
    ArgDecl args[kDeclArgs] = {};
    int nargs = 0;
    BufferDecl buffers[kDeclBuffers] = {};
    int nbuffers = 0;
    SizeDecl size;
    int nclocks = 0;
    const char* aliases[kDeclAliases] = {}; // more names of the class (class_alias)
    int naliases = 0;
    const char* findercategory = nullptr; // its object-finder entry, if any
    const char* findername = nullptr;     // the name in that entry (null: the class name)
    bool assist = true;
    method assistfn = nullptr; // the object's own assistance, where texts depend on the instance
    method inletinfofn = nullptr; // the object's own answer to which inlets are cold
    bool inletinfo = true;
    bool banner = true;
};

// The declaration of the class in this library (one per external).
const Decl& decl();
Decl& decl_mut();

// --- the frame's part of the instance's life ----------------------------------

// Proxies for inlets 1..n-1, rightmost first; the cell is the box's.
void box_proxies(Box* b, long ninlets);
void box_free_proxies(Box* b);
// Every declared buffer made with `size` atoms of its fill.
void box_buffers(void* x, t_atom_long size, const Args& a);
void box_free_buffers(void* x);
// The setter's work on every declared buffer.
void box_resize_buffers(void* x, t_atom_long oldsize, t_atom_long newsize);
// Assistance from the declared texts.
void box_assist(void* x, void* b, long kind, long index, char* s);
// The class set up from the declaration: methods are added by the caller.
t_class* decl_class(method make, method destroy, long size);
void decl_finish(t_class* c, method setter, long sizeoffset);
// The largest list size a creation argument may ask for, posted when cut.
t_atom_long cap_size(t_atom_long n);

// --- handler signatures to argument types ------------------------------------------

template <class A>
struct ArgType;
template <>
struct ArgType<t_atom_long> {
    static constexpr short type = A_LONG, deftype = A_DEFLONG;
    static constexpr const char* name = "int";
};
template <>
struct ArgType<double> {
    static constexpr short type = A_FLOAT, deftype = A_DEFFLOAT;
    static constexpr const char* name = "float";
};
template <>
struct ArgType<t_symbol*> {
    static constexpr short type = A_SYM, deftype = A_DEFSYM;
    static constexpr const char* name = "symbol";
};

// Words in the reference for a typed argument list.
template <class... A>
const char* argnames()
{
    static const char* const names[] = {ArgType<A>::name..., nullptr};
    static char buf[64];
    buf[0] = 0;
    for (int i = 0; names[i]; i++) {
        if (i)
            __builtin_strcat(buf, " ");
        __builtin_strcat(buf, names[i]);
    }
    return buf;
}

// Options of a message declaration.
struct Msg {
    uint64_t inlets = 1; // the left inlet
    bool optional = false;
};
inline constexpr Msg at_every_inlet{kEveryInlet, false};
inline constexpr Msg optional{1, true};
inline constexpr Msg optional_at_every_inlet{kEveryInlet, true};
constexpr Msg at_inlet(int k) { return Msg{1ull << k, false}; }

template <class T>
struct Class {
    using Int = void (*)(T*, t_atom_long);
    using Float = void (*)(T*, double);
    using List = void (*)(T*, t_symbol*, long, t_atom*);
    using Cold = void (*)(T*, long inlet, const t_atom& a); // Call rule: one atom
    using ColdList = void (*)(T*, long inlet, long argc, t_atom* argv);
    using ColdNumber = void (*)(T*, long inlet, double value); // an int or the float's own double
    using Create = bool (*)(T*, Args&);
    using Destroy = void (*)(T*);
    using Resized = void (*)(T*, t_atom_long oldsize, t_atom_long newsize);
    using SizeArg = t_atom_long (*)(const Args&);
    using Count = long (*)(const Args&);
    using Tick = void (*)(T*);

    struct Rule {
        RuleKind kind = RuleKind::Own;
        Buffer T::*buffer = nullptr;
        t_atom_long T::*lfield = nullptr;
        double T::*dfield = nullptr;
        Cold cold = nullptr;
        ColdList coldlist = nullptr;
        ColdNumber number = nullptr;
    };
    struct ClockDecl {
        long offset; // of the t_clock* (or t_qelem*) in the instance
        Tick tick;
        bool qelem;
    };

    static inline t_class* cls = nullptr;
    static inline Int hot_int = nullptr;
    static inline Float hot_float = nullptr;
    static inline List hot_list = nullptr;
    static inline Rule rules[kDeclInlets];
    static inline Create create_fn = nullptr;
    static inline Destroy destroy_fn = nullptr;
    static inline Resized resized_fn = nullptr;
    static inline SizeArg sizearg_fn = nullptr;
    static inline Count count_fn = nullptr;
    static inline ClockDecl clocks[kDeclClocks];
    static inline int nclocks = 0;
    // methods added in finish, in the order declared
    struct Pending {
        const char* selector;
        method fn;
        short types[5];
        int ntypes;
    };
    static inline Pending pending[kDeclMessages];
    static inline int npending = 0;

    Decl& d;

    Class(const char* name, const char* description) : d(decl_mut())
    {
        d.name = name;
        d.description = description;
    }

    // --- inlets and outlets, left to right -----------------------------------

    Class& inlet(const char* assist, const char* doc = nullptr)
    {
        d.inlets[d.ninlets++] = IoDecl{assist, doc, (uint8_t)InletKind::Proxy, RuleKind::Own};
        return *this;
    }
    Class& typed_inlet(const char* assist, const char* doc = nullptr)
    {
        d.inlets[d.ninlets++] = IoDecl{assist, doc, (uint8_t)InletKind::Typed, RuleKind::Own};
        return *this;
    }
    // A cold inlet that stores an int, float or list into a buffer: a copy
    // of at most maxlistsize atoms (count = atoms kept), or, with Fill, the
    // stored-list rule (a number fills every slot, a list is followed by the
    // buffer's fill).
    Class& store_inlet(const char* assist, Buffer T::*buffer, bool fill = false, const char* doc = nullptr)
    {
        rule(d.ninlets).kind = fill ? RuleKind::StoreFill : RuleKind::StoreCopy;
        rule(d.ninlets).buffer = buffer;
        d.inlets[d.ninlets++] = IoDecl{assist, doc, (uint8_t)InletKind::Proxy, rule(d.ninlets).kind};
        return *this;
    }
    // A cold inlet that sets a number field (an int truncates a float; a list
    // gives its first member).
    Class& set_inlet(const char* assist, t_atom_long T::*field, const char* doc = nullptr)
    {
        rule(d.ninlets).kind = RuleKind::SetLong;
        rule(d.ninlets).lfield = field;
        d.inlets[d.ninlets++] = IoDecl{assist, doc, (uint8_t)InletKind::Proxy, RuleKind::SetLong};
        return *this;
    }
    Class& set_inlet(const char* assist, double T::*field, const char* doc = nullptr)
    {
        rule(d.ninlets).kind = RuleKind::SetDouble;
        rule(d.ninlets).dfield = field;
        d.inlets[d.ninlets++] = IoDecl{assist, doc, (uint8_t)InletKind::Proxy, RuleKind::SetDouble};
        return *this;
    }
    // A cold inlet whose ints and floats (as one atom) and lists go to the
    // object's handlers; either may be null (a list then gives its first atom).
    Class& call_inlet(const char* assist, Cold one, ColdList list = nullptr, const char* doc = nullptr)
    {
        rule(d.ninlets).kind = RuleKind::Call;
        rule(d.ninlets).cold = one;
        rule(d.ninlets).coldlist = list;
        d.inlets[d.ninlets++] = IoDecl{assist, doc, (uint8_t)InletKind::Proxy, RuleKind::Call};
        return *this;
    }
    // A cold inlet whose ints and floats go to `number` as a double (a float
    // as the double the handler was given, not its 32-bit copy), and lists to
    // `list` (null: a list gives its first member).
    Class& number_inlet(const char* assist, ColdNumber number, ColdList list = nullptr, const char* doc = nullptr)
    {
        rule(d.ninlets).kind = RuleKind::Call;
        rule(d.ninlets).number = number;
        rule(d.ninlets).coldlist = list;
        d.inlets[d.ninlets++] = IoDecl{assist, doc, (uint8_t)InletKind::Proxy, RuleKind::Call};
        return *this;
    }
    // The number of inlets comes from the creation arguments; the declared
    // inlets give the texts (the last serves all to its right).
    Class& inlets_from_args(Count count, const char* how)
    {
        count_fn = count;
        d.inletsvary = how;
        return *this;
    }
    Class& outlet(void* T::*field, const char* assist, OutletKind kind = OutletKind::Any, const char* doc = nullptr)
    {
        outletoffsets[d.noutlets] = offset_of(field);
        d.outlets[d.noutlets++] = IoDecl{assist, doc, (uint8_t)kind, RuleKind::Own};
        return *this;
    }
    // An outlet kept in a record the object holds as one member (a note
    // player, say): the record's own header declares it for every holder.
    template <class M>
    Class& outlet(M T::*member, void* M::*field, const char* assist, OutletKind kind = OutletKind::Any,
                  const char* doc = nullptr)
    {
        outletoffsets[d.noutlets] = offset_of(member) + member_offset(field);
        d.outlets[d.noutlets++] = IoDecl{assist, doc, (uint8_t)kind, RuleKind::Own};
        return *this;
    }
    // Outlets the object makes itself in its create routine (their number
    // comes from the arguments); the declared texts still answer assistance.
    Class& outlet_text(const char* assist, const char* doc = nullptr)
    {
        outletoffsets[d.noutlets] = -1;
        d.outlets[d.noutlets++] = IoDecl{assist, doc, (uint8_t)OutletKind::Any, RuleKind::Own};
        return *this;
    }
    Class& outlets_vary(const char* how)
    {
        d.outletsvary = how;
        return *this;
    }
    // An outlet index past the texts answers the last text, not "default".
    Class& outlets_past_last()
    {
        d.pastoutlets = Past::Last;
        return *this;
    }
    // An inlet index past the texts answers "default", not the last text.
    Class& inlets_past_default()
    {
        d.pastinlets = Past::Default;
        return *this;
    }

    // --- messages ---------------------------------------------------------------

    Class& message(const char* selector, void (*fn)(T*), const char* doc, Msg o = {})
    {
        return add(selector, (method)fn, doc, o, "", {});
    }
    Class& message(const char* selector, List fn, const char* doc, Msg o = {})
    {
        if (is(selector, "list"))
            hot_list = fn;
        short g[1] = {A_GIMME};
        return add(selector, (method)fn, doc, o, "list", {g, 1});
    }
    template <class... A>
        requires(sizeof...(A) >= 1 && sizeof...(A) <= 4)
    Class& message(const char* selector, void (*fn)(T*, A...), const char* doc, Msg o = {})
    {
        if constexpr (sizeof...(A) == 1 && (std::is_same_v<A, t_atom_long> && ...))
            if (is(selector, "int"))
                hot_int = (Int)fn;
        if constexpr (sizeof...(A) == 1 && (std::is_same_v<A, double> && ...))
            if (is(selector, "float"))
                hot_float = (Float)fn;
        short types[] = {(o.optional ? ArgType<A>::deftype : ArgType<A>::type)...};
        return add(selector, (method)fn, doc, o, argnames<A...>(), {types, (int)sizeof...(A)});
    }
    // "int", "float" and "list", the inputs of nearly every object.
    Class& inputs(Int fint, Float ffloat, List flist, const char* doc)
    {
        message("int", fint, doc);
        message("float", ffloat, doc);
        return message("list", flist, doc);
    }

    // --- creation arguments, buffers, clocks, the list size ---------------------------

    Class& arg(const char* name, const char* doc)
    {
        d.args[d.nargs++] = ArgDecl{name, doc};
        return *this;
    }
    // The list-size attribute: its name, the default size and whether the
    // argument count raises it.
    Class& listsize(t_atom_long base = kDefaultListSize, SizeDefault rule = SizeDefault::GrowWithCount,
                    const char* name = "maxlistsize")
    {
        d.size.present = true;
        d.size.base = base;
        d.size.rule = rule;
        d.size.name = name;
        return *this;
    }
    // A size taken from the object's own creation arguments (negative: none).
    Class& size_from_args(SizeArg fn)
    {
        sizearg_fn = fn;
        return *this;
    }
    Class& buffer(Buffer T::*field, t_atom fill, bool fromargs = false)
    {
        d.buffers[d.nbuffers++] = BufferDecl{offset_of(field), fill, fromargs};
        return *this;
    }
    // A buffer the frame makes and frees, whose contents the object's
    // `resize` moves when the size changes (it gets the instance, the old and
    // the new size, and calls buffer_resize itself).
    Class& buffer(Buffer T::*field, t_atom fill, Resized resize)
    {
        resizers[d.nbuffers] = resize;
        d.buffers[d.nbuffers++] = BufferDecl{offset_of(field), fill, false, true};
        return *this;
    }
    Class& clock(t_clock* T::*field, Tick tick)
    {
        clocks[nclocks++] = ClockDecl{offset_of(field), tick, false};
        d.nclocks = nclocks;
        return *this;
    }
    // A clock kept in a record the object holds as one member.
    template <class M>
    Class& clock(M T::*member, t_clock* M::*field, Tick tick)
    {
        clocks[nclocks++] = ClockDecl{offset_of(member) + member_offset(field), tick, false};
        d.nclocks = nclocks;
        return *this;
    }
    Class& qelem(t_qelem* T::*field, Tick tick)
    {
        clocks[nclocks++] = ClockDecl{offset_of(field), tick, true};
        d.nclocks = nclocks;
        return *this;
    }

    // --- the object's own life ---------------------------------------------------------

    // Runs after the frame made proxies, outlets, buffers and clocks; false
    // refuses the creation (everything made is released).
    Class& create(Create fn)
    {
        create_fn = fn;
        return *this;
    }
    // Runs first when the box is freed; the frame then stops and frees the
    // clocks, the buffers and the proxies.
    Class& destroy(Destroy fn)
    {
        destroy_fn = fn;
        return *this;
    }
    // Runs after the setter resized the buffers.
    Class& resized(Resized fn)
    {
        resized_fn = fn;
        return *this;
    }
    // Another name of the class (a mapping in init/ tells the host which
    // library to load for it).
    Class& alias(const char* name)
    {
        d.aliases[d.naliases++] = name;
        return *this;
    }
    // An entry in the host's object finder under `category`, listed as
    // `entry` (the class name when null).
    Class& finder(const char* category, const char* entry = nullptr)
    {
        d.findercategory = category;
        d.findername = entry;
        return *this;
    }
    // The pair "@NAME N" is looked for only among the first `n` arguments.
    Class& size_scan_limit(long n)
    {
        d.size.scanlimit = n;
        return *this;
    }
    // The pair "@NAME N" sets the size and also stays among the arguments
    // the object reads (objects whose own reading gives the pair's places a
    // meaning).
    Class& size_pair_kept()
    {
        d.size.keeppair = true;
        return *this;
    }
    // Assistance the object answers itself (texts that depend on the
    // instance); the declared texts still document the inlets and outlets.
    Class& assist(void (*fn)(T*, void*, long kind, long index, char* s))
    {
        d.assistfn = (method)fn;
        return *this;
    }
    // Which inlets are cold, answered by the object (its inlets turn hot).
    Class& inletinfo(void (*fn)(T*, void*, long index, char* t))
    {
        d.inletinfofn = (method)fn;
        return *this;
    }
    Class& no_assist()
    {
        d.assist = false;
        return *this;
    }
    Class& no_inletinfo()
    {
        d.inletinfo = false;
        return *this;
    }
    Class& no_banner()
    {
        d.banner = false;
        return *this;
    }

    int finish()
    {
        t_class* c = decl_class((method)make, (method)free, sizeof(T));
        bool route = false;
        for (int i = 1; i < d.ninlets; i++)
            route = route || rules[i].kind != RuleKind::Own;
        for (int i = 0; i < npending; i++) {
            const Pending& p = pending[i];
            method fn = p.fn;
            if (route && is(p.selector, "int"))
                fn = (method)route_int;
            else if (route && is(p.selector, "float"))
                fn = (method)route_float;
            else if (route && is(p.selector, "list"))
                fn = (method)route_list;
            add_method(c, fn, p.selector, p.types, p.ntypes);
        }
        if (route) {
            // a routed inlet takes numbers and lists even where the left one does not
            static const short tl[] = {A_LONG}, tf[] = {A_FLOAT}, tg[] = {A_GIMME};
            if (!hot_int)
                add_method(c, (method)route_int, "int", tl, 1);
            if (!hot_float)
                add_method(c, (method)route_float, "float", tf, 1);
            if (!hot_list)
                add_method(c, (method)route_list, "list", tg, 1);
        }
        decl_finish(c, d.size.present ? (method)setter : nullptr, calcoffset(T, box.maxlistsize));
        cls = c;
        return 0;
    }

    // --- what the frame registers -----------------------------------------------------

    static void* make(t_symbol* name, long argc, t_atom* argv)
    {
        T* x = (T*)object_alloc(cls);
        if (!x)
            return nullptr;
        const Decl& dd = decl();
        Args a{argc, argv, 0};
        if (dd.size.present) {
            long scanned = dd.size.scanlimit > 0 && argc > dd.size.scanlimit ? dd.size.scanlimit : argc;
            a = scan_args(scanned, argv, dd.size.base, dd.size.rule, at_name(dd.size.name));
            if (a.argc == scanned || dd.size.keeppair)
                a.argc = argc; // no pair, or one kept: every argument stays
        }
        if (sizearg_fn) {
            t_atom_long n = sizearg_fn(a);
            if (n >= 0)
                a.size = cap_size(n);
        }
        a.name = name;
        long nin = count_fn ? count_fn(a) : dd.ninlets;
        box_proxies(&x->box, nin);
        for (int i = dd.noutlets - 1; i >= 0; i--) {
            if (outletoffsets[i] < 0)
                continue;
            OutletKind k = (OutletKind)dd.outlets[i].kind;
            slot<void*>(x, outletoffsets[i]) =
                k == OutletKind::Int ? intout(x) : k == OutletKind::Bang ? bangout(x) : outlet_new(x, nullptr);
        }
        for (int i = nin - 1; i >= 1; i--)
            if (i < dd.ninlets && (InletKind)dd.inlets[i].kind == InletKind::Typed)
                intin(x, (short)i);
        x->box.maxlistsize = a.size;
        box_buffers(x, a.size, a);
        for (int i = 0; i < nclocks; i++) {
            if (clocks[i].qelem)
                slot<t_qelem*>(x, clocks[i].offset) = qelem_new(x, (method)clocks[i].tick);
            else
                slot<t_clock*>(x, clocks[i].offset) = clock_new(x, (method)clocks[i].tick);
        }
        if (create_fn && !create_fn(x, a)) {
            release(x);
            return nullptr;
        }
        return x;
    }

    static void release(T* x)
    {
        for (int i = 0; i < nclocks; i++) {
            t_clock*& c = slot<t_clock*>(x, clocks[i].offset);
            if (!c)
                continue;
            if (clocks[i].qelem)
                qelem_free(c);
            else {
                clock_unset(c);
                freeobject((t_object*)c);
            }
            c = nullptr;
        }
        box_free_buffers(x);
        box_free_proxies(&x->box);
    }

    static void free(T* x)
    {
        if (destroy_fn)
            destroy_fn(x);
        release(x);
    }

    static t_max_err setter(T* x, void*, long argc, t_atom* argv)
    {
        t_atom_long n;
        if (setter_size(argc, argv, &n, decl().size.name)) {
            t_atom_long old = x->box.maxlistsize;
            box_resize_buffers(x, old, n);
            for (int i = 0; i < decl().nbuffers; i++)
                if (decl().buffers[i].ownresize)
                    resizers[i](x, old, n);
            x->box.maxlistsize = n;
            if (resized_fn)
                resized_fn(x, old, n);
        }
        return MAX_ERR_NONE;
    }

    // --- cold-inlet routing ---------------------------------------------------------------

    static bool routed(T* x, long& in)
    {
        in = proxy_getinlet((t_object*)x);
        return in > 0 && in < kDeclInlets && rules[in].kind != RuleKind::Own;
    }

    static void cold_atom(T* x, long in, const t_atom& a)
    {
        Rule& r = rules[in];
        t_atom_long size = x->box.maxlistsize;
        switch (r.kind) {
        case RuleKind::StoreCopy:
            buffer_copy(x->*r.buffer, size, 1, &a);
            break;
        case RuleKind::StoreFill:
            buffer_setall(x->*r.buffer, size, a);
            break;
        case RuleKind::SetLong:
            if (isnum(a))
                x->*r.lfield = atom_getlong(&a);
            break;
        case RuleKind::SetDouble:
            if (isnum(a))
                x->*r.dfield = atom_getfloat(&a);
            break;
        case RuleKind::Call:
            if (r.cold)
                r.cold(x, in, a);
            else if (r.number && isnum(a))
                r.number(x, in, atom_getfloat(&a));
            break;
        case RuleKind::Own:
            break;
        }
    }

    static void route_int(T* x, t_atom_long n)
    {
        long in;
        if (routed(x, in))
            cold_atom(x, in, along(n));
        else if (hot_int)
            hot_int(x, n);
        else if (hot_float)
            hot_float(x, (double)n);
    }
    static void route_float(T* x, double f)
    {
        long in;
        if (routed(x, in)) {
            Rule& r = rules[in];
            // a double field keeps the double the handler was given
            if (r.kind == RuleKind::SetDouble)
                x->*r.dfield = f;
            else if (r.kind == RuleKind::Call && r.number)
                r.number(x, in, f);
            else
                cold_atom(x, in, afloat(f));
        } else if (hot_float)
            hot_float(x, f);
        else if (hot_int)
            hot_int(x, trunc_long(f));
    }
    static void route_list(T* x, t_symbol* s, long argc, t_atom* argv)
    {
        long in;
        if (!routed(x, in)) {
            if (hot_list)
                hot_list(x, s, argc, argv);
            else if (argc > 0 && argv[0].a_type == A_LONG && hot_int)
                hot_int(x, argv[0].a_w.w_long);
            else if (argc > 0 && isnum(argv[0]) && hot_float)
                hot_float(x, atom_getfloat(&argv[0]));
            return;
        }
        Rule& r = rules[in];
        t_atom_long size = x->box.maxlistsize;
        switch (r.kind) {
        case RuleKind::StoreCopy:
            buffer_copy(x->*r.buffer, size, argc, argv);
            break;
        case RuleKind::StoreFill: {
            const BufferDecl* bd = find_buffer(offset_of(r.buffer));
            buffer_setlist(x->*r.buffer, size, bd ? bd->fill : along(0), argc, argv);
            break;
        }
        case RuleKind::Call:
            if (r.coldlist) {
                r.coldlist(x, in, argc, argv);
                break;
            }
            [[fallthrough]];
        default:
            if (argc > 0)
                cold_atom(x, in, argv[0]);
        }
    }

  private:
    static inline long outletoffsets[kDeclOutlets];
    static inline Resized resizers[kDeclBuffers];

    template <class F>
    static F& slot(T* x, long offset)
    {
        return *(F*)((char*)x + offset);
    }

    static bool is(const char* a, const char* b) { return __builtin_strcmp(a, b) == 0; }
    static const char* at_name(const char* name)
    {
        static char buf[64] = "@";
        __builtin_strncpy(buf + 1, name, sizeof buf - 2);
        return buf;
    }
    template <class F>
    static long offset_of(F T::*field)
    {
        // measured on storage of the record's size: no instance is needed
        alignas(T) static char probe[sizeof(T)];
        T* p = (T*)probe;
        return (long)((const char*)&(p->*field) - (const char*)p);
    }
    template <class M, class F>
    static long member_offset(F M::*field)
    {
        alignas(M) static char probe[sizeof(M)];
        M* p = (M*)probe;
        return (long)((const char*)&(p->*field) - (const char*)p);
    }
    static const BufferDecl* find_buffer(long offset)
    {
        const Decl& dd = decl();
        for (int i = 0; i < dd.nbuffers; i++)
            if (dd.buffers[i].offset == offset)
                return &dd.buffers[i];
        return nullptr;
    }
    static Rule& rule(int i) { return rules[i]; }

    struct Types {
        const short* t;
        int n;
    };
    Class& add(const char* selector, method fn, const char* doc, Msg o, const char* args, Types types)
    {
        Pending& p = pending[npending++];
        p.selector = selector;
        p.fn = fn;
        p.ntypes = types.n;
        for (int i = 0; i < types.n; i++)
            p.types[i] = types.t[i];
        d.messages[d.nmessages++] = MessageDecl{selector, args, doc, o.inlets, o.optional};
        return *this;
    }
    static void add_method(t_class* c, method fn, const char* selector, const short* t, int n)
    {
        switch (n) {
        case 0:
            class_addmethod(c, fn, selector, 0);
            break;
        case 1:
            class_addmethod(c, fn, selector, t[0], 0);
            break;
        case 2:
            class_addmethod(c, fn, selector, t[0], t[1], 0);
            break;
        case 3:
            class_addmethod(c, fn, selector, t[0], t[1], t[2], 0);
            break;
        default:
            class_addmethod(c, fn, selector, t[0], t[1], t[2], t[3], 0);
            break;
        }
    }
};

} // namespace lw
