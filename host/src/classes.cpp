// Classes, instances, inlets, outlets and message dispatch.
#include "internal.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace host {
namespace {

// --- typed-method thunks: one per signature of up to kMaxArgs arguments --------

template <class T>
T pick(const Arg& a);
// Each pick specialization reads the Arg member that matches T; call_typed must already have
// filled that member, because the thunk only reads it.
template <>
t_atom_long pick<t_atom_long>(const Arg& a)
{
    return a.l;
}
template <>
double pick<double>(const Arg& a)
{
    return a.f;
}
template <>
t_symbol* pick<t_symbol*>(const Arg& a)
{
    return a.s;
}

template <class... Ts, size_t... I>
void callwith(method fn, void* x, const Arg* a, std::index_sequence<I...>)
{
    ((void (*)(void*, Ts...))fn)(x, pick<Ts>(a[I])...);
}

template <class... Ts>
void thunk(method fn, void* x, const Arg* a)
{
    callwith<Ts...>(fn, x, a, std::index_sequence_for<Ts...>{});
}

// Builds the type list from Code in base 3, lowest digit first: digit 0 adds t_atom_long, 1 adds
// double, 2 adds t_symbol*. For example, N=2 and Code=5 gives 5%3=2 (symbol), then 5/3=1 gives
// 1%3=1 (double), so the result is thunk<t_symbol*, double>.
template <int N, int Code, class... Ts>
Thunk make_thunk()
{
    if constexpr (N == 0)
        return &thunk<Ts...>;
    else {
        constexpr int k = Code % 3;
        using T = std::conditional_t<k == 0, t_atom_long, std::conditional_t<k == 1, double, t_symbol*>>;
        return make_thunk<N - 1, Code / 3, Ts..., T>();
    }
}

// The fold expression stores make_thunk<N, Code> at t[Code] for each code 0..3^N-1, so every
// signature of N arguments has its own entry.
template <int N, int... Codes>
void fill_thunks(Thunk* t, std::integer_sequence<int, Codes...>)
{
    ((t[Codes] = make_thunk<N, Codes>()), ...);
}

// Holds one row per argument count from 0 to 4, and row n has 3^n entries; get indexes rows[n], so
// n must lie in 0..4.
struct ThunkTable {
    Thunk t0[1], t1[3], t2[9], t3[27], t4[81];
    ThunkTable()
    {
        fill_thunks<0>(t0, std::make_integer_sequence<int, 1>{});
        fill_thunks<1>(t1, std::make_integer_sequence<int, 3>{});
        fill_thunks<2>(t2, std::make_integer_sequence<int, 9>{});
        fill_thunks<3>(t3, std::make_integer_sequence<int, 27>{});
        fill_thunks<4>(t4, std::make_integer_sequence<int, 81>{});
    }
    // Reads kinds from last to first, so kinds[0] ends up as the lowest digit, which is the order
    // make_thunk decodes. For example, kinds valued 2 then 1 give 0*3+1=1, then 1*3+2=5, which
    // selects t2[5]. A kind value k must be the digit that make_thunk maps to the wanted type.
    Thunk get(int n, const Kind* kinds) const
    {
        int code = 0;
        for (int i = n - 1; i >= 0; i--)
            code = code * 3 + kinds[i];
        const Thunk* rows[] = {t0, t1, t2, t3, t4};
        return rows[n][code];
    }
};

// The function-local static is built once, on the first call, which instantiates all 121 thunks.
const ThunkTable& thunks()
{
    static const ThunkTable t;
    return t;
}

// Destroy hook for pseudo objects that freeobject must not release.
void no_destroy(t_object*) {}

// A Class with only a name and a destroy hook; freeobject calls that hook instead of lw_box_free
// for such objects.
Class make_pseudo(const char* name, void (*destroy)(t_object*))
{
    Class c;
    c.name = name;
    c.destroy = destroy;
    return c;
}

// Clears the owner's slot only when it is in range and still holds this very proxy, so the slot no
// longer refers to freed memory and a slot now used by something else is left intact.
void proxy_destroy(t_object* p)
{
    Proxy* px = (Proxy*)p;
    t_hostinfo* info = px->owner ? px->owner->o_info : nullptr;
    if (info && px->id > 0 && (size_t)px->id < info->inlets.size() && info->inlets[px->id].handle == px)
        info->inlets[px->id] = InletSlot{};
    delete px;
}

// Static classes for host-made objects; their addresses are exported below as kProxyClass and the
// others.
t_class g_proxy_class = {make_pseudo("proxy", proxy_destroy)};
t_class g_clock_class = {make_pseudo("clock", clock_destroy)};
t_class g_qelem_class = {make_pseudo("qelem", qelem_destroy)};
t_class g_attr_class = {make_pseudo("attr", no_destroy)};
t_class g_inlet_class = {make_pseudo("inlet", no_destroy)};

// The class table of the "box" name space: class names and aliases.
std::unordered_map<std::string, t_class*>& registry()
{
    // Allocated once and never deleted, so the table is never destroyed at exit. Keys are class
    // names and aliases as strings.
    static auto* r = new std::unordered_map<std::string, t_class*>;
    return *r;
}

void not_understood(t_object* x, t_symbol* sel)
{
    report_about(x, LW_ERROR, x->o_info->cls->name + ": doesn't understand \"" + sel->s_name + "\"");
}

// The inlet number the object reads through proxy_getinlet while one message
// is handled; restored afterwards so that nested deliveries stay correct.
struct CellGuard {
    t_atom_long* cell;
    t_atom_long old;
    CellGuard(t_hostinfo* info, long inlet) : cell(info->cell), old(0)
    {
        if (cell) {
            old = *cell;
            *cell = inlet;
        }
    }
    ~CellGuard()
    {
        if (cell)
            *cell = old;
    }
};

// Fills args from the atoms by the method's kinds. Missing atoms become 0, 0.0 or the empty
// symbol, and extra atoms are ignored: a (long, symbol) method sent "5" receives (5, empty).
void call_typed(const Method* m, t_object* x, long argc, const t_atom* argv)
{
    Arg args[kMaxArgs];
    for (int i = 0; i < m->nargs; i++) {
        const t_atom* a = i < argc ? &argv[i] : nullptr;
        switch (m->kinds[i]) {
        case K_LONG:
            args[i].l = a ? atom_getlong(a) : 0;
            break;
        case K_FLOAT:
            args[i].f = a ? atom_getfloat(a) : 0.0;
            break;
        case K_SYM:
            args[i].s = a ? atom_getsym(a) : syms().s_empty;
            break;
        }
    }
    m->thunk(m->fn, x, args);
}

// A gimme method gets the selector and the atoms exactly as they arrived.
void call_gimme(const Method* m, t_object* x, t_symbol* sel, long argc, t_atom* argv)
{
    ((void (*)(void*, t_symbol*, long, t_atom*))m->fn)(x, sel, argc, argv);
}

// A message for a method looked up by selector.
void call_method(const Method* m, t_object* x, t_symbol* sel, long argc, t_atom* argv)
{
    if (m->gimme)
        call_gimme(m, x, sel, argc, argv);
    else
        call_typed(m, x, argc, argv);
}

// Linear search in registration order; symbols are compared by pointer, so the first attribute
// with that symbol wins.
Attr* find_attr(Class* c, t_symbol* name)
{
    for (Attr* a : c->attrs)
        if (a->name == name)
            return a;
    return nullptr;
}

// Integer inlet N is served by the class's method named "inN", called with one long; an unknown
// selector is reported. The result is always true.
bool typed_inlet(t_object* x, long inlet, t_atom_long v)
{
    const InletSlot& slot = x->o_info->inlets[inlet];
    Class* c = x->o_info->cls;
    auto it = c->methods.find(slot.insel);
    if (it == c->methods.end()) {
        not_understood(x, slot.insel);
        return true;
    }
    t_atom a;
    atom_setlong(&a, v);
    call_method(it->second, x, slot.insel, 1, &a);
    return true;
}

// Inlet 0 is never typed, and inlets out of range count as untyped.
bool is_typed(t_object* x, long inlet)
{
    return inlet > 0 && (size_t)inlet < x->o_info->inlets.size() && x->o_info->inlets[inlet].kind == InletKind::IntIn;
}

} // namespace

// freeobject and object_method compare o_class against these addresses to recognise host-made
// objects.
t_class* const kProxyClass = &g_proxy_class;
t_class* const kClockClass = &g_clock_class;
t_class* const kQelemClass = &g_qelem_class;
t_class* const kAttrClass = &g_attr_class;
t_class* const kInletClass = &g_inlet_class;

// --- delivery ------------------------------------------------------------------

void deliver_int(t_object* x, long inlet, t_atom_long n);
void deliver_float(t_object* x, long inlet, double f);
void deliver_list(t_object* x, long inlet, t_symbol* sel, long argc, t_atom* argv);

// Order: typed inlet, then int method, then float method (with the value widened), then list
// method, then anything, else an error. Direct methods get the raw value with no atom; the others
// go through call_method.
void deliver_int(t_object* x, long inlet, t_atom_long n)
{
    t_hostinfo* info = x->o_info;
    if (is_typed(x, inlet)) {
        typed_inlet(x, inlet, n);
        return;
    }
    Class* c = info->cls;
    CellGuard g(info, inlet);
    if (const Method* m = c->mint) {
        if (m->direct)
            ((void (*)(void*, t_atom_long))m->fn)(x, n);
        else {
            t_atom a;
            atom_setlong(&a, n);
            call_method(m, x, syms().s_int, 1, &a);
        }
    } else if (const Method* m = c->mfloat) {
        if (m->direct)
            ((void (*)(void*, double))m->fn)(x, (double)n);
        else {
            t_atom a;
            atom_setlong(&a, n);
            call_method(m, x, syms().s_float, 1, &a);
        }
    } else {
        t_atom a;
        atom_setlong(&a, n);
        if (c->mlist)
            call_method(c->mlist, x, syms().s_list, 1, &a);
        else if (c->manything)
            call_gimme(c->manything, x, syms().s_int, 1, &a);
        else
            not_understood(x, syms().s_int);
    }
}

// Mirrors deliver_int. When the class has only an int method, the float goes through trunc_long
// before it is passed.
void deliver_float(t_object* x, long inlet, double f)
{
    t_hostinfo* info = x->o_info;
    if (is_typed(x, inlet)) {
        typed_inlet(x, inlet, trunc_long(f));
        return;
    }
    Class* c = info->cls;
    CellGuard g(info, inlet);
    if (const Method* m = c->mfloat) {
        if (m->direct)
            ((void (*)(void*, double))m->fn)(x, f);
        else {
            t_atom a;
            atom_setfloat(&a, f);
            call_method(m, x, syms().s_float, 1, &a);
        }
    } else if (const Method* m = c->mint) {
        if (m->direct)
            ((void (*)(void*, t_atom_long))m->fn)(x, trunc_long(f));
        else {
            t_atom a;
            atom_setlong(&a, trunc_long(f));
            call_method(m, x, syms().s_int, 1, &a);
        }
    } else {
        t_atom a;
        atom_setfloat(&a, f);
        if (c->mlist)
            call_method(c->mlist, x, syms().s_list, 1, &a);
        else if (c->manything)
            call_gimme(c->manything, x, syms().s_float, 1, &a);
        else
            not_understood(x, syms().s_float);
    }
}

// A list method takes every list, even a one-number one. Without one, a single number is
// redirected to deliver_int or deliver_float, which set the cell themselves; so the guard here is
// made only on the paths that call the box.
void deliver_list(t_object* x, long inlet, t_symbol* sel, long argc, t_atom* argv)
{
    t_hostinfo* info = x->o_info;
    if (is_typed(x, inlet)) {
        typed_inlet(x, inlet, argc > 0 ? atom_getlong(argv) : 0);
        return;
    }
    Class* c = info->cls;
    if (const Method* m = c->mlist) {
        CellGuard g(info, inlet);
        call_method(m, x, sel, argc, argv);
        return;
    }
    // a one-number list reaches a number method
    if (argc == 1 && argv[0].a_type == A_LONG && (c->mint || c->mfloat)) {
        deliver_int(x, inlet, argv[0].a_w.w_long);
        return;
    }
    if (argc == 1 && argv[0].a_type == A_FLOAT && (c->mint || c->mfloat)) {
        deliver_float(x, inlet, argv[0].a_w.w_float);
        return;
    }
    CellGuard g(info, inlet);
    if (c->manything)
        call_gimme(c->manything, x, sel, argc, argv);
    else
        not_understood(x, sel);
}

// Typed inlets take only numbers, so a bang there is refused.
void deliver_bang(t_object* x, long inlet)
{
    t_hostinfo* info = x->o_info;
    Class* c = info->cls;
    if (is_typed(x, inlet)) {
        not_understood(x, syms().s_bang);
        return;
    }
    CellGuard g(info, inlet);
    if (const Method* m = c->mbang) {
        if (m->direct)
            ((void (*)(void*))m->fn)(x);
        else
            call_method(m, x, syms().s_bang, 0, nullptr);
    } else if (c->manything)
        call_gimme(c->manything, x, syms().s_bang, 0, nullptr);
    else
        not_understood(x, syms().s_bang);
}

// Dispatches by selector. "bang" with arguments does not go to deliver_bang; it falls through to
// the general lookup below.
void deliver(t_object* x, long inlet, t_symbol* sel, long argc, t_atom* argv)
{
    const Syms& s = syms();
    if (sel == s.s_int) {
        // the selector names the type: "int 5.5" is the int 5
        deliver_int(x, inlet, argc > 0 ? atom_getlong(argv) : 0);
        return;
    }
    if (sel == s.s_float) {
        deliver_float(x, inlet, argc > 0 ? atom_getfloat(argv) : 0.0);
        return;
    }
    if (sel == s.s_list) {
        deliver_list(x, inlet, sel, argc, argv);
        return;
    }
    if (sel == s.s_bang && argc == 0) {
        deliver_bang(x, inlet);
        return;
    }
    // Order for other selectors: a named method not marked cant, then an attribute of that name
    // (set through its setter, silently ignored without one), then anything, else an error.
    t_hostinfo* info = x->o_info;
    if (is_typed(x, inlet)) {
        not_understood(x, sel);
        return;
    }
    Class* c = info->cls;
    CellGuard g(info, inlet);
    auto it = c->methods.find(sel);
    if (it != c->methods.end() && !it->second->cant) {
        call_method(it->second, x, sel, argc, argv);
        return;
    }
    if (Attr* a = find_attr(c, sel)) {
        if (a->setter)
            ((t_max_err(*)(void*, void*, long, t_atom*))a->setter)(x, a, argc, argv);
        return;
    }
    if (c->manything)
        call_gimme(c->manything, x, sel, argc, argv);
    else
        not_understood(x, sel);
}

} // namespace host

using namespace host;

// --- classes -----------------------------------------------------------------------

LW_API t_class* class_new(const char* name, method newroutine, method freeroutine, long size, method, short, ...)
{
    // The mmethod and type arguments are ignored. size is raised to at least sizeof(t_object), so
    // object_alloc always has room for the header.
    t_class* c = new t_class;
    c->name = name;
    c->sym = gensym(name);
    c->newfn = newroutine;
    c->freefn = freeroutine;
    c->size = size < (long)sizeof(t_object) ? (long)sizeof(t_object) : size;
    return c;
}

// Reads type codes until A_NOTHING. A_GIMME and A_CANT set flags; every other code becomes one
// argument, with float and symbol codes (default forms included) mapped to their kinds and the
// rest treated as long. Codes past kMaxArgs are dropped.
LW_API t_max_err class_addmethod(t_class* c, method m, const char* name, ...)
{
    if (!c || !name)
        return MAX_ERR_GENERIC;
    Method* me = new Method;
    me->fn = m;
    va_list ap;
    va_start(ap, name);
    for (int t = va_arg(ap, int); t != A_NOTHING; t = va_arg(ap, int)) {
        if (t == A_GIMME)
            me->gimme = true;
        else if (t == A_CANT)
            me->cant = true;
        else if (me->nargs < kMaxArgs) {
            Kind k = (t == A_FLOAT || t == A_DEFFLOAT) ? K_FLOAT : (t == A_SYM || t == A_DEFSYM) ? K_SYM : K_LONG;
            me->kinds[me->nargs++] = k;
        }
    }
    va_end(ap);
    // Only typed methods get a thunk; gimme and cant methods are called another way or not at all.
    if (!me->gimme && !me->cant)
        me->thunk = thunks().get(me->nargs, me->kinds);
    std::string n = name;
    // direct marks the exact signatures int(long), float(double) and bang() that the deliver
    // functions call without building atoms.
    me->direct = !me->gimme && !me->cant &&
                 ((n == "int" && me->nargs == 1 && me->kinds[0] == K_LONG) ||
                  (n == "float" && me->nargs == 1 && me->kinds[0] == K_FLOAT) || (n == "bang" && me->nargs == 0));
    t_symbol* sel = gensym(name);
    // Adding a method under an existing name deletes the old Method, and the shortcut pointers
    // below are rebound to the new one.
    auto old = c->methods.find(sel);
    if (old != c->methods.end())
        delete old->second;
    c->methods[sel] = me;
    // "assist" is kept as a raw function for lw_assist, not called as a message.
    if (n == "int")
        c->mint = me;
    else if (n == "float")
        c->mfloat = me;
    else if (n == "list")
        c->mlist = me;
    else if (n == "bang")
        c->mbang = me;
    else if (n == "anything")
        c->manything = me;
    else if (n == "assist")
        c->assist = m;
    return MAX_ERR_NONE;
}

// The key is the class's own name; the symbol argument is ignored, and registering a name again
// replaces the earlier class.
LW_API t_max_err class_register(t_symbol*, t_class* c)
{
    registry()[c->name] = c;
    return MAX_ERR_NONE;
}

LW_API t_max_err class_alias(t_class* c, t_symbol* alias)
{
    registry()[alias->s_name] = c;
    return MAX_ERR_NONE;
}

// Accepted for compatibility; nothing is recorded.
LW_API void finder_addclass(const char*, const char*) {}

LW_API t_symbol* class_nameget(t_class* c) { return c->sym; }

namespace host {
// Finds classes by name or alias; returns nullptr for an unknown name.
t_class* find_class(const std::string& name)
{
    auto it = registry().find(name);
    return it == registry().end() ? nullptr : it->second;
}
} // namespace host

// --- attributes ------------------------------------------------------------------------

LW_API t_object* attr_offset_new(const char* name, t_symbol* type, long, method getter, method setter, long offset)
{
    // The Attr begins with an object header of kAttrClass, which is how object_method recognises
    // it. The flags argument is ignored and save starts false.
    Attr* a = new Attr{{kAttrClass, nullptr}, gensym(name), type, offset, getter, setter, false};
    return (t_object*)a;
}

LW_API t_max_err class_addattr(t_class* c, t_object* attr)
{
    c->attrs.push_back((Attr*)attr);
    return MAX_ERR_NONE;
}

LW_API t_object* class_attr_get(t_class* c, t_symbol* name) { return (t_object*)find_attr(c, name); }

// Only the "save" attribute-attribute is stored, as atoi(text) != 0; other names succeed and are
// ignored. A missing attribute fails.
LW_API t_max_err class_attr_addattr_parse(t_class* c, const char* attrname, const char* attrname2, t_symbol*, long,
                                          const char* text)
{
    Attr* a = find_attr(c, gensym(attrname));
    if (!a)
        return MAX_ERR_GENERIC;
    if (std::strcmp(attrname2, "save") == 0)
        a->save = text && std::atoi(text) != 0;
    return MAX_ERR_NONE;
}

// Handles only "setmethod" on attributes, reading two variadic arguments: a "get" or "set" symbol
// and the function. It returns nullptr for every call.
LW_API void* object_method(void* x, t_symbol* selector, ...)
{
    t_object* o = (t_object*)x;
    if (!o)
        return nullptr;
    if (o->o_class == kAttrClass && selector == gensym("setmethod")) {
        Attr* a = (Attr*)o;
        va_list ap;
        va_start(ap, selector);
        t_symbol* which = va_arg(ap, t_symbol*);
        method fn = va_arg(ap, method);
        va_end(ap);
        if (which == gensym("get"))
            a->getter = fn;
        else if (which == gensym("set"))
            a->setter = fn;
    }
    return nullptr;
}

// Boxes allocated by the new routine that is running, so that a routine that
// gives up does not leak them.
std::vector<t_object*>* host::g_creating = nullptr;

// --- instances ------------------------------------------------------------------------------

LW_API void* object_alloc(t_class* c)
{
    // calloc zeroes the whole instance, so class fields start at 0. Slot 0 is the main inlet, and
    // the box is recorded in g_creating while a new routine runs.
    if (!c)
        return nullptr;
    t_object* x = (t_object*)std::calloc(1, (size_t)c->size);
    if (!x)
        return nullptr;
    x->o_class = c;
    x->o_info = new t_hostinfo;
    x->o_info->cls = c;
    x->o_info->inlets.resize(1);
    if (g_creating)
        g_creating->push_back(x);
    return x;
}

namespace host {
// Frees the box's memory without calling its free routine; lw_box_free calls that routine first.
void release_box(t_object* x)
{
    // proxies still in place belong to a box whose new routine gave up
    for (InletSlot& slot : x->o_info->inlets)
        if (slot.kind == InletKind::Proxy)
            delete (Proxy*)slot.handle;
    t_hostinfo* info = x->o_info;
    for (Outlet* o : info->outlets)
        delete o;
    delete info;
    std::free(x);
}
} // namespace host

// Objects whose class has a destroy hook (the host-made kinds) use it; all others are boxes and go
// through lw_box_free.
LW_API void freeobject(t_object* x)
{
    if (!x)
        return;
    if (x->o_class && x->o_class->destroy) {
        x->o_class->destroy(x);
        return;
    }
    lw_box_free(x);
}

// Proxy 0 takes no slot. A higher id grows the inlet list and claims that slot. Each stuffloc
// replaces the box's cell, so the last one given is used.
LW_API void* proxy_new(void* x, t_atom_long id, t_atom_long* stuffloc)
{
    t_object* o = (t_object*)x;
    Proxy* p = new Proxy{{kProxyClass, nullptr}, o, id};
    t_hostinfo* info = o->o_info;
    if (id > 0) {
        if ((size_t)id >= info->inlets.size())
            info->inlets.resize((size_t)id + 1);
        info->inlets[id] = InletSlot{InletKind::Proxy, nullptr, p};
    }
    if (stuffloc)
        info->cell = stuffloc;
    return p;
}

// With no cell the answer is 0, whatever inlet was used.
LW_API t_atom_long proxy_getinlet(t_object* x)
{
    t_atom_long* cell = x->o_info->cell;
    return cell ? *cell : 0;
}

// Inlet 0 cannot be typed, so n <= 0 yields nullptr. Slot n answers to the selector "inN".
LW_API void* intin(void* x, short n)
{
    t_object* o = (t_object*)x;
    t_hostinfo* info = o->o_info;
    if (n <= 0)
        return nullptr;
    if ((size_t)n >= info->inlets.size())
        info->inlets.resize((size_t)n + 1);
    std::string sel = "in" + std::to_string(n);
    info->inlets[n] = InletSlot{InletKind::IntIn, gensym(sel.c_str()), nullptr};
    return &info->inlets; // a handle only; typed inlets belong to the box
}

namespace {
// Copied into each outlet as it is created, so changing it affects only later outlets.
bool g_observe_new = false;
lw_outlet_fn g_outlet_fn = nullptr;

// Outlet calls nested in one another. A feedback cord would recurse until the
// stack runs out; past the limit the sends are dropped until the outermost
// delivery returns (the limit drops to 0 meanwhile, so the common path keeps
// one test).
constexpr int kMaxNesting = 1000;
// Depth of active outlet calls. Each send constructs Nest before incrementing, so every return,
// the overflow path included, brings the count back.
int g_nesting = 0;
int g_limit = kMaxNesting;

struct Nest {
    ~Nest() { g_nesting--; }
};

// Past the limit: said once per overflow, naming the box that sent.
void overflow(Outlet* out)
{
    if (g_limit == 0)
        return;
    g_limit = 0;
    t_hostinfo* info = out->owner->o_info;
    report_about(out->owner, LW_ERROR, (info->label.empty() ? info->cls->name : info->label) + ": stack overflow");
}
} // namespace

namespace host {
// Restores the limit only when no outlet call is active; lw_send calls this before each top-level
// delivery.
void settle()
{
    if (g_nesting == 0)
        g_limit = kMaxNesting;
}
} // namespace host

// Outlets are made right to left, so each new one goes in front and all indices are renumbered:
// after A then B, B is 0 and A is 1.
LW_API void* outlet_new(void* x, const char*)
{
    t_object* o = (t_object*)x;
    t_hostinfo* info = o->o_info;
    Outlet* out = new Outlet{o, 0, g_observe_new, {}};
    // created right to left: each new outlet is the leftmost so far
    info->outlets.insert(info->outlets.begin(), out);
    for (size_t i = 0; i < info->outlets.size(); i++)
        info->outlets[i]->index = (long)i;
    return out;
}

LW_API void* intout(void* x) { return outlet_new(x, "int"); }
LW_API void* bangout(void* x) { return outlet_new(x, "bang"); }

LW_API void lw_set_outlet_handler(lw_outlet_fn fn) { g_outlet_fn = fn; }
LW_API void lw_observe_new_outlets(bool on) { g_observe_new = on; }

// The observer sees a send before any cord, and cords fire in connection order.
LW_API void* outlet_bang(void* o)
{
    Outlet* out = (Outlet*)o;
    if (!out)
        return nullptr;
    Nest nest;
    if (++g_nesting > g_limit) {
        overflow(out);
        return nullptr;
    }
    if (out->observed && g_outlet_fn)
        g_outlet_fn(out->owner, out->index, syms().s_bang, 0, nullptr);
    for (const Cord& c : out->cords)
        deliver_bang(c.to, c.inlet);
    return nullptr;
}

// Cords with a cached direct int method skip deliver_int; when the target box has a cell, the
// inlet is set around the call and restored, as CellGuard does.
LW_API void* outlet_int(void* o, t_atom_long n)
{
    Outlet* out = (Outlet*)o;
    if (!out)
        return nullptr;
    Nest nest;
    if (++g_nesting > g_limit) {
        overflow(out);
        return nullptr;
    }
    if (out->observed && g_outlet_fn) {
        t_atom a;
        atom_setlong(&a, n);
        g_outlet_fn(out->owner, out->index, syms().s_int, 1, &a);
    }
    for (const Cord& c : out->cords) {
        if (!c.fint)
            deliver_int(c.to, c.inlet, n);
        else if (!c.cell)
            ((void (*)(void*, t_atom_long))c.fint)(c.to, n);
        else {
            t_atom_long old = *c.cell;
            *c.cell = c.inlet;
            ((void (*)(void*, t_atom_long))c.fint)(c.to, n);
            *c.cell = old;
        }
    }
    return nullptr;
}

// Floats have no cached path; every cord goes through deliver_float.
LW_API void* outlet_float(void* o, double f)
{
    Outlet* out = (Outlet*)o;
    if (!out)
        return nullptr;
    Nest nest;
    if (++g_nesting > g_limit) {
        overflow(out);
        return nullptr;
    }
    if (out->observed && g_outlet_fn) {
        t_atom a;
        atom_setfloat(&a, f);
        g_outlet_fn(out->owner, out->index, syms().s_float, 1, &a);
    }
    for (const Cord& c : out->cords)
        deliver_float(c.to, c.inlet, f);
    return nullptr;
}

// A cached gimme list method is called directly, with the cell handled as in outlet_int. The
// selector argument is ignored and s_list is sent.
LW_API void* outlet_list(void* o, t_symbol*, long argc, t_atom* argv)
{
    Outlet* out = (Outlet*)o;
    if (!out)
        return nullptr;
    Nest nest;
    if (++g_nesting > g_limit) {
        overflow(out);
        return nullptr;
    }
    if (out->observed && g_outlet_fn)
        g_outlet_fn(out->owner, out->index, syms().s_list, argc, argv);
    for (const Cord& c : out->cords) {
        if (!c.flist)
            deliver_list(c.to, c.inlet, syms().s_list, argc, argv);
        else {
            t_atom_long old = c.cell ? *c.cell : 0;
            if (c.cell)
                *c.cell = c.inlet;
            ((void (*)(void*, t_symbol*, long, t_atom*))c.flist)(c.to, syms().s_list, argc, argv);
            if (c.cell)
                *c.cell = old;
        }
    }
    return nullptr;
}

// A null selector is dropped before any counting or observing.
LW_API void* outlet_anything(void* o, t_symbol* s, long argc, t_atom* argv)
{
    Outlet* out = (Outlet*)o;
    if (!out || !s)
        return nullptr;
    Nest nest;
    if (++g_nesting > g_limit) {
        overflow(out);
        return nullptr;
    }
    if (out->observed && g_outlet_fn)
        g_outlet_fn(out->owner, out->index, s, argc, argv);
    for (const Cord& c : out->cords)
        deliver(c.to, c.inlet, s, argc, argv);
    return nullptr;
}

// Inlet 0 is reported as 0 and every other inlet as 1.
LW_API void stdinletinfo(t_object*, void*, long index, char* t)
{
    if (t)
        *t = index > 0 ? 1 : 0;
}

// --- the embedding side ----------------------------------------------------------------------

LW_API void lw_box_setlabel(t_object* x, const char* label) { x->o_info->label = label ? label : ""; }
// The pointer stays valid only until the label is set again.
LW_API const char* lw_box_label(t_object* x) { return x->o_info->label.c_str(); }
LW_API long lw_box_inlets(t_object* x) { return (long)x->o_info->inlets.size(); }
LW_API long lw_box_outlets(t_object* x) { return (long)x->o_info->outlets.size(); }
LW_API const char* lw_box_classname(t_object* x) { return x->o_info->cls->name.c_str(); }

// settle first, so a send that overflowed earlier does not block this one.
LW_API void lw_send(t_object* x, long inlet, t_symbol* sel, long argc, t_atom* argv)
{
    settle();
    deliver(x, inlet, sel, argc, argv);
}

// Counts only named methods not marked cant; attributes and an anything method do not count.
LW_API bool lw_box_understands(t_object* x, const char* selector)
{
    const Class* c = x->o_info->cls;
    auto it = c->methods.find(gensym(selector));
    return it != c->methods.end() && !it->second->cant;
}

// Indices are bounds-checked first. The cord copies the target's cell as it stands now; a stuffloc
// given later is not seen by this cord.
LW_API bool lw_connect(t_object* from, long outlet, t_object* to, long inlet)
{
    if (outlet < 0 || outlet >= lw_box_outlets(from) || inlet < 0 || inlet >= lw_box_inlets(to))
        return false;
    Cord c{to, inlet, nullptr, nullptr, to->o_info->cell};
    // Fast paths are cached only for untyped inlets, and only for a direct int method or a gimme
    // list method. note_cord records the cord so that forget_cords_to can remove it.
    if (!is_typed(to, inlet)) {
        Class* k = to->o_info->cls;
        if (k->mint && k->mint->direct)
            c.fint = k->mint->fn;
        if (k->mlist && k->mlist->gimme)
            c.flist = k->mlist->fn;
    }
    from->o_info->outlets[outlet]->cords.push_back(c);
    host::note_cord(to, from->o_info->outlets[outlet]);
    return true;
}

// The freeing flag makes a nested free of the same box return at once. Cords into the box are
// dropped before its free routine runs, then its scheduled items are dropped, then its memory is
// released.
LW_API void lw_box_free(t_object* x)
{
    if (!x || x->o_info->freeing)
        return;
    x->o_info->freeing = true;
    host::forget_cords_to(x);
    if (x->o_info->cls->freefn)
        ((void (*)(void*))x->o_info->cls->freefn)(x);
    sched_forget_owner(x);
    release_box(x);
}

// The assist routine writes into a 512-byte zeroed buffer. The copy is cut to size-1 characters
// and terminated: with size 4, "left" becomes "lef".
LW_API bool lw_assist(t_object* x, long kind, long index, char* text, long size)
{
    method a = x->o_info->cls->assist;
    if (!a || size < 1)
        return false;
    char buf[512] = {0};
    ((void (*)(void*, void*, long, long, char*))a)(x, nullptr, kind, index, buf);
    std::strncpy(text, buf, (size_t)size - 1);
    text[size - 1] = 0;
    return true;
}

// Attributes are indexed in class_addattr order; an index out of range yields nullptr.
LW_API const char* lw_box_attr_name(t_object* x, long i)
{
    const std::vector<Attr*>& a = x->o_info->cls->attrs;
    return i >= 0 && (size_t)i < a.size() ? a[(size_t)i]->name->s_name : nullptr;
}

// Reads the field at the attribute's offset by its type name, with memcpy so that alignment does
// not matter. A missing type reads as long, and so does any unknown type name. It writes one atom
// and returns 1, or returns -1 for an unknown attribute or no room.
LW_API long lw_attr_get(t_object* x, t_symbol* name, t_atom* out, long maxcount)
{
    Attr* a = find_attr(x->o_info->cls, name);
    if (!a || maxcount < 1)
        return -1;
    const char* field = (const char*)x + a->offset;
    std::string type = a->type ? a->type->s_name : "long";
    if (type == "float32") {
        float f;
        std::memcpy(&f, field, sizeof f);
        atom_setfloat(out, f);
    } else if (type == "float64") {
        double d;
        std::memcpy(&d, field, sizeof d);
        atom_setfloat(out, d);
    } else if (type == "symbol") {
        t_symbol* s;
        std::memcpy(&s, field, sizeof s);
        atom_setsym(out, s ? s : gensym(""));
    } else {
        t_atom_long v;
        std::memcpy(&v, field, sizeof v);
        atom_setlong(out, v);
    }
    return 1;
}
