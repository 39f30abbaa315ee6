// The conformance pass: what every external must stand, whatever it is. The
// classes are the modules in the build's externals/ folder (or the class names
// given on the command line), so a new object is covered without a line
// written for it. For each class:
//   Declared     it declares itself, and its boxes have the inlets and outlets
//                the declaration gives;
//   Creation     no arguments, numbers, symbols and list-size pairs; freed, every
//                host block returned;
//   ListSizes    the list size set to 0, 1, larger and smaller with lists stored
//                at every inlet and lists one past the size;
//   Inlets       every inlet given an int, a float, a symbol, an empty list, a
//                list one past the size, a message with arguments, bang, clear;
//   Messages     every declared message at its inlets with random arguments,
//                then 10,000 random messages with logical time passing: no host
//                block and no C++ allocation after creation, apart from the
//                list-size setter (what the host allocates inside its own
//                calls, such as interning a new symbol, is the host's).
// Files go to a fresh temporary folder (the default volume), and every file
// dialog is cancelled. The test build's sanitizers make any memory or
// undefined-behaviour fault a failure.
#include "lwhost.h"
#include "newcount.h"
#include "object.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// --- the host's own work, told apart from the objects' ---------------------------------
//
// Interning a new symbol, posting, queueing deferred work, arming clocks,
// dialogs and file paths are the host's, and it may allocate C++ memory for
// them. These definitions stand in front of the host library's (the program
// exports its symbols, and the externals find the program's first), hand the
// call on and count what was allocated inside it, so that the objects' own
// allocations are what remains.

namespace {
std::size_t g_hostnews = 0; // C++ allocations inside the host calls below
int g_hostdepth = 0;
long g_errors = 0; // errors the host reported (it formats them itself)

struct HostCall {
    std::size_t n0 = 0;
    HostCall()
    {
        if (g_hostdepth++ == 0)
            n0 = lwtest::g_news;
    }
    ~HostCall()
    {
        if (--g_hostdepth == 0)
            g_hostnews += lwtest::g_news - n0;
    }
};

template <class F>
F real(const char* name)
{
    F f = (F)dlsym(RTLD_NEXT, name);
    if (!f) {
        std::fprintf(stderr, "conformance: no host function %s\n", name);
        std::abort();
    }
    return f;
}
} // namespace

#define LW_PASS_ON(ret, name, params, args)                                                                  \
    LW_API ret name params                                                                                   \
    {                                                                                                        \
        static auto f = real<ret(*) params>(#name);                                                          \
        HostCall h;                                                                                          \
        return f args;                                                                                       \
    }

LW_PASS_ON(t_symbol*, gensym, (const char* text), (text))
LW_PASS_ON(void, clock_delay, (t_clock * c, t_atom_long ms), (c, ms))
LW_PASS_ON(void, clock_fdelay, (t_clock * c, double ms), (c, ms))
LW_PASS_ON(void, clock_set, (t_clock * c, t_atom_long when), (c, when))
LW_PASS_ON(void, qelem_set, (t_qelem * q), (q))
LW_PASS_ON(void, defer_low, (void* obj, method fn, t_symbol* s, long argc, t_atom* argv), (obj, fn, s, argc, argv))
LW_PASS_ON(short, defvolume, (void), ())
LW_PASS_ON(short, open_dialog, (char* name, short* vol, t_fourcc* type, t_fourcc* types, short n),
           (name, vol, type, types, n))
LW_PASS_ON(short, saveas_dialog, (char* name, short* path, short* bin), (name, path, bin))
LW_PASS_ON(short, saveasdialog_extended, (char* name, short* vol, t_fourcc* type, t_fourcc* types, short n),
           (name, vol, type, types, n))
LW_PASS_ON(short, locatefile_extended,
           (char* name, short* vol, t_fourcc* type, const t_fourcc* types, short n), (name, vol, type, types, n))
LW_PASS_ON(short, path_opensysfile, (const char* name, short path, t_filehandle* ref, short perm),
           (name, path, ref, perm))
LW_PASS_ON(short, path_createsysfile, (const char* name, short path, t_fourcc type, t_filehandle* ref),
           (name, path, type, ref))

// Posting formats the line here (on the stack) and hands the host the text.
LW_API void object_post(t_object* x, const char* fmt, ...)
{
    static auto f = real<void (*)(t_object*, const char*, ...)>("object_post");
    char text[4096];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    HostCall h;
    f(x, "%s", text);
}
LW_API void ouchstring(const char* fmt, ...)
{
    static auto f = real<void (*)(const char*, ...)>("ouchstring");
    char text[4096];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    HostCall h;
    f("%s", text);
}

namespace {

using lwtest::g_news;

fs::path g_tmp;

void on_text(lw_event kind, const char*)
{
    if (kind == LW_ERROR)
        g_errors++;
}

// --- what is sent ------------------------------------------------------------------------

t_atom along(t_atom_long v)
{
    t_atom a;
    atom_setlong(&a, v);
    return a;
}
t_atom afloat(double v)
{
    t_atom a;
    atom_setfloat(&a, v);
    return a;
}
t_atom asym(const char* s)
{
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

const t_atom_long kInts[] = {0, 1, -1, 2, 3, 7, 12, 60, 127, 128, 255, 256, 1000, -1000, 65536,
                             std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};
const double kFloats[] = {0.0, -0.0, 0.5, -0.5, 1.0, 2.5, -3.75, 100.25, 1e-40, 1e30, -1e30, 3.0e9,
                          std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
// no slash: a name never leaves the temporary folder
const char* const kSymbols[] = {"a", "foo", "bang", "set", "clear", "0", "-1", "x y", "", "10h", "FFh", "zz",
                                "list", "int", "float", "C#", "e"};

struct Sender {
    t_object* x;
    std::mt19937 rng;
    t_atom_long size;      // the list size the box has now
    std::string sizename;  // its attribute's name, or empty
    std::vector<const lw::MessageDecl*> messages;
    long inlets;

    long pick(long n) { return (long)(rng() % (unsigned long)n); }
    template <class T, size_t N>
    const T& one(const T (&a)[N])
    {
        return a[pick((long)N)];
    }
    t_atom any_atom()
    {
        switch (pick(3)) {
        case 0:
            return along(one(kInts));
        case 1:
            return afloat(one(kFloats));
        default:
            return asym(one(kSymbols));
        }
    }
    std::vector<t_atom> list(long n)
    {
        std::vector<t_atom> v((size_t)n);
        // mostly numbers, as lists usually are
        for (t_atom& a : v)
            a = pick(8) == 0 ? asym(one(kSymbols)) : pick(2) ? along(one(kInts) % 1000) : afloat(one(kFloats));
        return v;
    }
    long past() const { return size >= 0 ? (long)size + 1 : 257; }

    // A message made before it is measured, so that only its delivery counts.
    struct Msg {
        long inlet = 0;
        t_symbol* sel = nullptr;
        std::vector<t_atom> v;
        double advance = -1; // time passing instead of a message
        std::string what() const
        {
            if (advance >= 0)
                return "time passing";
            return std::string(sel->s_name) + " at inlet " + std::to_string(inlet) + " (" +
                   std::to_string(v.size()) + " arguments)";
        }
    };
    static void deliver(t_object* x, Msg& m)
    {
        // LW_CONFORMANCE_TRACE=1 prints each message before it goes, to find
        // the one an object hangs or crashes on
        static const bool trace = std::getenv("LW_CONFORMANCE_TRACE") != nullptr;
        if (trace) {
            // printed as it goes: nothing allocated while measuring
            if (m.advance >= 0)
                std::fprintf(stderr, "conformance: time passing %g ms\n", m.advance);
            else {
                std::fprintf(stderr, "conformance: %s at inlet %ld:", m.sel->s_name, m.inlet);
                for (const t_atom& a : m.v) {
                    if (a.a_type == A_LONG)
                        std::fprintf(stderr, " %ld", (long)a.a_w.w_long);
                    else if (a.a_type == A_FLOAT)
                        std::fprintf(stderr, " %g", (double)a.a_w.w_float);
                    else
                        std::fprintf(stderr, " \"%s\"", atom_getsym(&a)->s_name);
                }
                std::fprintf(stderr, "\n");
            }
        }
        if (m.advance >= 0)
            lw_advance(m.advance);
        else
            lw_send(x, m.inlet, m.sel, (long)m.v.size(), m.v.empty() ? nullptr : m.v.data());
        lw_run_deferred();
    }
    void send(long inlet, const char* sel, std::vector<t_atom> v = {})
    {
        Msg m{inlet, gensym(sel), std::move(v)};
        deliver(x, m);
    }

    // Arguments for a declared message: mostly of its types, now and then
    // too few, too many or of another type.
    std::vector<t_atom> args_for(const lw::MessageDecl& m)
    {
        std::string words = m.args ? m.args : "";
        if (words == "list")
            return list(pick(4) == 0 ? past() : pick(9));
        std::vector<t_atom> v;
        std::istringstream in(words);
        std::string w;
        while (in >> w) {
            if (pick(10) == 0)
                v.push_back(any_atom());
            else if (w == "int")
                v.push_back(along(one(kInts)));
            else if (w == "float")
                v.push_back(afloat(one(kFloats)));
            else
                v.push_back(asym(one(kSymbols)));
        }
        if (!v.empty() && (m.optional || pick(10) == 0))
            v.resize((size_t)pick((long)v.size() + 1));
        if (pick(20) == 0)
            v.push_back(any_atom());
        return v;
    }

    // One of the inputs every inlet is given, or time passing.
    Msg random_message()
    {
        long in = pick(inlets);
        auto m = [in](const char* sel, std::vector<t_atom> v = {}) { return Msg{in, gensym(sel), std::move(v)}; };
        switch (pick(16)) {
        case 0:
            return m("int", {along(one(kInts))});
        case 1:
            return m("float", {afloat(one(kFloats))});
        case 2:
            return m("symbol", {asym(one(kSymbols))});
        case 3:
            return m(one(kSymbols));
        case 4:
            return m("list");
        case 5:
            return m("list", list(past()));
        case 6:
        case 7:
            return m("list", list(pick(10)));
        case 8:
            return m("foo", {along(1), afloat(2.5), asym("bar")});
        case 9:
            return m("bang");
        case 10:
            return m("clear");
        case 11: {
            Msg t;
            t.advance = (double)pick(40) + (pick(2) ? 0.5 : 0.0);
            return t;
        }
        default:
            if (messages.empty())
                return m("bang");
            const lw::MessageDecl& d = *messages[(size_t)pick((long)messages.size())];
            return m(d.selector, args_for(d));
        }
    }
};

// --- per-class state ---------------------------------------------------------------------

const lw::Decl* decl_of(const std::string& cls) { return (const lw::Decl*)lw_class_declaration(cls.c_str()); }

std::vector<t_atom> words(const std::string& text)
{
    std::vector<t_atom> v;
    std::istringstream in(text);
    std::string w;
    while (in >> w) {
        char* end = nullptr;
        long n = std::strtol(w.c_str(), &end, 10);
        if (*end == 0 && !w.empty())
            v.push_back(along(n));
        else if (w.find_first_of(".e") != std::string::npos && (std::strtod(w.c_str(), &end), *end == 0))
            v.push_back(afloat(std::strtod(w.c_str(), nullptr)));
        else
            v.push_back(asym(w.c_str()));
    }
    return v;
}

t_object* make(const std::string& cls, std::vector<t_atom> args)
{
    const char* why = nullptr;
    t_object* x = lw_box_new(cls.c_str(), (long)args.size(), args.empty() ? nullptr : args.data(), &why);
    lw_run_deferred();
    return x;
}

std::string size_name(const std::string& cls)
{
    const lw::Decl* d = decl_of(cls);
    if (d)
        return d->size.present ? d->size.name : "";
    return "maxlistsize";
}

t_atom_long size_of(t_object* x, const std::string& name)
{
    if (name.empty())
        return -1;
    t_atom a;
    if (lw_attr_get(x, gensym(name.c_str()), &a, 1) != 1)
        return -1;
    return atom_getlong(&a);
}

// A box that some creation argument set makes: no arguments first.
t_object* make_some(const std::string& cls)
{
    for (const char* args : {"", "1", "1 2 3", "0", "2"})
        if (t_object* x = make(cls, words(args)))
            return x;
    return nullptr;
}

Sender sender_for(const std::string& cls, t_object* x, unsigned seed)
{
    Sender s{x, std::mt19937(seed), 0, size_name(cls), {}, lw_box_inlets(x)};
    s.size = size_of(x, s.sizename);
    if (const lw::Decl* d = decl_of(cls))
        for (int i = 0; i < d->nmessages; i++)
            s.messages.push_back(&d->messages[i]);
    return s;
}

void set_size(Sender& s, t_atom_long n)
{
    s.send(0, s.sizename.c_str(), {along(n)});
    t_atom_long now = size_of(s.x, s.sizename);
    if (n >= 0 && n <= lw::kLargestListSize) {
        EXPECT_EQ(now, n) << s.sizename << " " << n;
    }
    s.size = now;
}

// --- the tests -----------------------------------------------------------------------------

void declared(const std::string& cls)
{
    const lw::Decl* d = decl_of(cls);
    ASSERT_NE(d, nullptr) << cls << " declares nothing: declare it with lw::Class";
    EXPECT_STREQ(d->name, cls.c_str());
    EXPECT_TRUE(d->description && *d->description) << "no description";
    for (int i = 0; i < d->ninlets; i++)
        EXPECT_TRUE(d->inlets[i].assist) << "inlet " << i << " has no assistance text";
    for (int i = 0; i < d->noutlets; i++)
        EXPECT_TRUE(d->outlets[i].assist) << "outlet " << i << " has no assistance text";
    for (int i = 0; i < d->nmessages; i++)
        EXPECT_TRUE(d->messages[i].doc && *d->messages[i].doc) << d->messages[i].selector << " has no description";
    t_object* x = make(cls, {});
    if (!x)
        return; // a class that needs arguments: Creation shows it
    if (!d->inletsvary) {
        EXPECT_EQ(lw_box_inlets(x), std::max(d->ninlets, 1)) << "inlets made against inlets declared";
    }
    if (!d->outletsvary) {
        EXPECT_EQ(lw_box_outlets(x), d->noutlets) << "outlets made against outlets declared";
    }
    // the reference shows the declared assistance: the box must answer it
    if (d->assist && !d->assistfn) {
        char text[512];
        for (long i = 0; i < std::min<long>(d->ninlets, lw_box_inlets(x)); i++) {
            ASSERT_TRUE(lw_assist(x, ASSIST_INLET, i, text, sizeof text));
            EXPECT_STREQ(text, d->inlets[i].assist) << "inlet " << i;
        }
        for (long i = 0; i < std::min<long>(d->noutlets, lw_box_outlets(x)); i++) {
            ASSERT_TRUE(lw_assist(x, ASSIST_OUTLET, i, text, sizeof text));
            EXPECT_STREQ(text, d->outlets[i].assist) << "outlet " << i;
        }
    }
    lw_box_free(x);
}

void creation(const std::string& cls)
{
    std::string name = size_name(cls);
    std::string at = "@" + (name.empty() ? std::string("maxlistsize") : name);
    std::vector<std::string> sets = {"",
                                     "0",
                                     "1",
                                     "-1",
                                     "2.5",
                                     "1 2 3",
                                     "3 0.5 -7 12",
                                     "a",
                                     "a b c",
                                     "1 a 2.5 b",
                                     "1 + 2",
                                     at + " 10",
                                     at + " 0",
                                     at + " 1",
                                     "1 2 3 " + at + " 2",
                                     "5 " + at + " -3",
                                     "5 " + at + " 7.5",
                                     "1 " + at,
                                     at + " 4 " + at + " 2"};
    std::string many;
    for (int i = 0; i < 300; i++)
        many += std::to_string(i % 17) + " ";
    sets.push_back(many);
    int made = 0;
    for (const std::string& args : sets) {
        SCOPED_TRACE("arguments \"" + args + "\"");
        lw_memstats before = lw_memory();
        t_object* x = make(cls, words(args));
        if (!x) {
            EXPECT_EQ(lw_memory().live, before.live) << "a refused creation keeps host blocks";
            continue;
        }
        made++;
        if (!name.empty() && args == at + " 10") {
            EXPECT_EQ(size_of(x, name), 10);
        }
        if (!name.empty() && args == at + " 0") {
            EXPECT_EQ(size_of(x, name), 0);
        }
        Sender s = sender_for(cls, x, 7);
        for (long in = s.inlets - 1; in >= 0; in--) {
            s.send(in, "int", {along(1)});
            s.send(in, "list", s.list(4));
        }
        s.send(0, "bang");
        lw_advance(50);
        lw_run_deferred();
        lw_box_free(x);
        lw_run_deferred();
        EXPECT_EQ(lw_memory().live, before.live) << "host blocks left after free";
    }
    EXPECT_GT(made, 0) << cls << " could not be created with any of the argument sets";
}

void list_sizes(const std::string& cls)
{
    std::string name = size_name(cls);
    if (name.empty())
        GTEST_SKIP() << cls << " has no list-size attribute";
    lw_memstats start = lw_memory();
    t_object* x = make(cls, words("1 2 3"));
    if (!x)
        x = make_some(cls);
    ASSERT_NE(x, nullptr);
    Sender s = sender_for(cls, x, 11);
    auto fill = [&]() {
        for (long in = s.inlets - 1; in >= 0; in--) {
            s.send(in, "list", s.list(3));
            s.send(in, "list", s.list(s.past()));
            s.send(in, "int", {along(5)});
            s.send(in, "float", {afloat(0.5)});
            s.send(in, "list", s.list(s.past()));
        }
        s.send(0, "bang");
        s.send(0, "clear");
        s.send(0, "bang");
        lw_advance(25);
        lw_run_deferred();
    };
    fill();
    t_atom_long before = s.size;
    for (t_atom_long n : {(t_atom_long)0, (t_atom_long)1, before + 44, (t_atom_long)2, before + 744, (t_atom_long)0,
                          (t_atom_long)5, (t_atom_long)1}) {
        SCOPED_TRACE(name + " " + std::to_string(n));
        set_size(s, n);
        fill();
    }
    // a negative size and one past the largest change nothing
    set_size(s, 3);
    set_size(s, -1);
    EXPECT_EQ(s.size, 3);
    set_size(s, lw::kLargestListSize + 1);
    EXPECT_EQ(s.size, 3);
    fill();
    lw_box_free(x);
    lw_run_deferred();
    EXPECT_EQ(lw_memory().live, start.live) << "host blocks left after free";
}

void inlets(const std::string& cls)
{
    lw_memstats start = lw_memory();
    t_object* x = make_some(cls);
    ASSERT_NE(x, nullptr);
    Sender s = sender_for(cls, x, 13);
    for (int round = 0; round < 2; round++) {
        for (long in = 0; in < s.inlets; in++) {
            SCOPED_TRACE("inlet " + std::to_string(in));
            s.send(in, "int", {along(round ? -7 : 3)});
            s.send(in, "float", {afloat(round ? -0.0 : 2.5)});
            s.send(in, "symbol", {asym("foo")});
            s.send(in, "foo");
            s.send(in, "list");
            s.send(in, "list", s.list(s.past()));
            s.send(in, "foo", {along(1), afloat(2.5), asym("bar")});
            s.send(in, "bang");
            s.send(in, "clear");
            s.send(in, "bang");
        }
        lw_advance(100);
        lw_run_deferred();
    }
    lw_box_free(x);
    lw_run_deferred();
    EXPECT_EQ(lw_memory().live, start.live) << "host blocks left after free";
}

void messages(const std::string& cls)
{
    // the host's own containers grow on a first box; the box measured is the second
    t_object* warm = make_some(cls);
    ASSERT_NE(warm, nullptr);
    {
        Sender w = sender_for(cls, warm, 17);
        for (int i = 0; i < 300; i++) {
            Sender::Msg m = w.random_message();
            Sender::deliver(warm, m);
        }
        lw_advance(1000);
        lw_run_deferred();
    }
    lw_box_free(warm);
    lw_run_deferred();

    lw_memstats start = lw_memory();
    t_object* x = make_some(cls);
    ASSERT_NE(x, nullptr);
    Sender s = sender_for(cls, x, 20260101);
    uint64_t blocks = 0;       // host blocks made or resized, outside the size setter
    std::size_t news = 0;      // C++ allocations outside the host's own work
    std::string firstblock, firstnew;
    auto measured = [&](Sender::Msg& m) {
        lw_memstats m0 = lw_memory();
        std::size_t n0 = g_news, h0 = g_hostnews;
        long e0 = g_errors;
        Sender::deliver(x, m);
        uint64_t b = lw_memory().allocations - m0.allocations;
        std::size_t n = (g_news - n0) - (g_hostnews - h0);
        if (b && firstblock.empty())
            firstblock = m.what();
        blocks += b;
        // a host error is formatted by the host, inside the delivery
        if (n && g_errors == e0) {
            if (firstnew.empty())
                firstnew = m.what();
            news += n;
        }
    };
    // every declared message at each inlet that takes it, three times
    for (const lw::MessageDecl* d : s.messages)
        for (long in = 0; in < s.inlets; in++) {
            if (!(d->inlets & lw::kEveryInlet) && !(in < 63 && (d->inlets >> in) & 1))
                continue;
            for (int k = 0; k < 3; k++) {
                Sender::Msg m{in, gensym(d->selector), s.args_for(*d)};
                measured(m);
            }
        }
    // then 10,000 random messages, the list size changing now and then
    const t_atom_long sizes[] = {0, 1, 2, 5, 40, 300, 1000};
    for (int i = 0; i < 10000; i++) {
        if (!s.sizename.empty() && s.pick(200) == 0) {
            set_size(s, s.pick(3) == 0 ? s.size + 1 : s.one(sizes));
            continue;
        }
        Sender::Msg m = s.random_message();
        measured(m);
    }
    Sender::Msg late;
    late.advance = 5000;
    measured(late);
    EXPECT_EQ(blocks, 0u) << "host blocks made after creation, outside the list-size setter; the first by "
                          << firstblock;
    EXPECT_EQ(news, 0u) << "C++ allocations after creation; the first by " << firstnew;
    lw_box_free(x);
    lw_run_deferred();
    EXPECT_EQ(lw_memory().live, start.live) << "host blocks left after free";
}

struct ClassTest : ::testing::Test {
    std::string cls;
    void (*body)(const std::string&);
    ClassTest(std::string c, void (*b)(const std::string&)) : cls(std::move(c)), body(b) {}
    void TestBody() override { body(cls); }
};

struct Environment : ::testing::Environment {
    void SetUp() override
    {
        char tmpl[] = "/tmp/lwconformXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        g_tmp = tmpl;
        lw_files_reset();
        ASSERT_TRUE(lw_set_volume(g_tmp.c_str()));
        lw_set_script_folder(g_tmp.c_str());
        lw_set_text_handler(on_text);
        lw_set_dialog_handler([](const char*) {});
    }
    void TearDown() override
    {
        lw_files_reset();
        std::error_code ec;
        fs::remove_all(g_tmp, ec);
    }
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    lw_add_search_path(LW_PACKAGE_DIR);
    fs::path externals = fs::path(LW_PACKAGE_DIR) / "externals";
    std::vector<std::string> built;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(externals, ec))
        if (e.is_regular_file() && e.path().extension() == ".so")
            built.push_back(e.path().stem().string());
    std::sort(built.begin(), built.end());
    std::vector<std::string> classes;
    for (int i = 1; i < argc; i++) {
        if (std::find(built.begin(), built.end(), argv[i]) == built.end()) {
            std::fprintf(stderr, "conformance: %s is not built in %s\n", argv[i], externals.c_str());
            return 1;
        }
        classes.push_back(argv[i]);
    }
    if (argc == 1)
        classes = built;
    if (classes.empty()) {
        std::fprintf(stderr, "conformance: no externals in %s\n", externals.c_str());
        return 1;
    }
    const std::pair<const char*, void (*)(const std::string&)> tests[] = {
        {"Declared", declared}, {"Creation", creation}, {"ListSizes", list_sizes},
        {"Inlets", inlets},     {"Messages", messages},
    };
    for (const std::string& cls : classes)
        for (const auto& [name, body] : tests)
            ::testing::RegisterTest(cls.c_str(), name, nullptr, nullptr, __FILE__, __LINE__,
                                    [cls, body]() -> ::testing::Test* { return new ClassTest(cls, body); });
    ::testing::AddGlobalTestEnvironment(new Environment);
    return RUN_ALL_TESTS();
}
