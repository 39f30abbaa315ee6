// The host's machinery, driven in-process: symbols, classes and dispatch,
// inlets and outlets, attributes, the scheduler, loading and memory.
#include "lwhost.h"
#include "maxapi.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// --- a recording class ------------------------------------------------------------

std::vector<std::string> g_log;

// A box that logs everything it receives. Its two proxies share `inletnum`, and its outlets, clock
// and qelem are made in `rec_new` and released in `rec_free`.
struct t_rec {
    t_object ob;
    void* proxy2;
    void* proxy1;
    t_atom_long inletnum;
    t_atom_long size;
    // Outlets are numbered right to left by creation order: `out_right` is made first, so it is
    // outlet 1, and `out_left` is outlet 0. The emit test wires outlet 1 to inlet 2 and sees
    // "2:int 40", which confirms this.
    void* out_right;
    void* out_left;
    t_clock* clock;
    t_qelem* qelem;
};

t_class* rec_class = nullptr;

// Each entry is prefixed with the inlet that `proxy_getinlet` reports. The tests compare strings
// such as "2:int 6" and rely on the main inlet reading 0.
void logf(t_rec* x, const std::string& s) { g_log.push_back(std::to_string(proxy_getinlet(&x->ob)) + ":" + s); }

void rec_int(t_rec* x, t_atom_long n) { logf(x, "int " + std::to_string(n)); }
void rec_bang(t_rec* x) { logf(x, "bang"); }
void rec_list(t_rec* x, t_symbol* s, long argc, t_atom* argv)
{
    std::string t = std::string("list(") + s->s_name + ")";
    for (long i = 0; i < argc; i++)
        t += " " + std::to_string(atom_getlong(&argv[i]));
    logf(x, t);
}
// The arguments are ignored and only counted. For example, "foo 1 2 3" at the left inlet logs
// "0:any foo 3".
void rec_anything(t_rec* x, t_symbol* s, long argc, t_atom*) { logf(x, std::string("any ") + s->s_name + " " + std::to_string(argc)); }
// Missing A_DEFFLOAT and A_DEFSYM arguments arrive as 0 and the empty symbol, so "set 4" logs "set
// 4 0.000000 " with a trailing space. A float 2.9 given for the A_LONG argument arrives as 2.
void rec_set(t_rec* x, t_atom_long a, double b, t_symbol* c)
{
    logf(x, "set " + std::to_string(a) + " " + std::to_string(b) + " " + c->s_name);
}
void rec_emit(t_rec* x, t_atom_long n)
{
    // right to left, as objects do
    outlet_int(x->out_right, n * 10);
    // The right outlet fires first, so a receiver wired to both sees 40 before 4.
    outlet_int(x->out_left, n);
}
void rec_tick(t_rec* x)
{
    double t;
    clock_getftime(&t);
    // The logged time is the scheduler's logical time, so the clock tests can compare it exactly
    // against t0 plus the delay.
    logf(x, "tick " + std::to_string(t));
}
void rec_late(t_rec* x) { logf(x, "qelem"); }
void rec_defer(t_rec* x, t_symbol* s, long argc, t_atom* argv)
{
    // Only the first atom is read. `rec_queue` always sends exactly one atom, so this logs "defer
    // later 1 7".
    logf(x, std::string("defer ") + s->s_name + " " + std::to_string(argc) + " " + std::to_string(atom_getlong(argv)));
}
void rec_arm(t_rec* x, double ms) { clock_fdelay(x->clock, ms); }
void rec_queue(t_rec* x)
{
    // The element is set twice but the test expects a single "qelem" entry, so setting an
    // already-set element does not queue it again.
    qelem_set(x->qelem);
    qelem_set(x->qelem);
    t_atom a;
    atom_setlong(&a, 7);
    defer_low(x, (method)rec_defer, gensym("later"), 1, &a);
    logf(x, "queued");
}
// This replaces the attribute's setter, so a "size" message reaches this function and not
// `rec_anything`. With no arguments it keeps the current value and only logs it.
t_max_err rec_size(t_rec* x, void*, long argc, t_atom* argv)
{
    if (argc > 0)
        x->size = atom_getlong(argv);
    logf(x, "size " + std::to_string(x->size));
    return 0;
}
// A message code of ASSIST_INLET gives "in <a>" and anything else gives "out <a>". For example,
// outlet 1 gives "out 1".
void rec_assist(t_rec*, void*, long m, long a, char* s) { snprintf(s, 512, "%s %ld", m == ASSIST_INLET ? "in" : "out", a); }

// The number of creation arguments picks the outcome. One argument fails before any allocation,
// and two fail after the object and its proxies exist. Any other count gives three inlets (the
// main one plus two proxies), two outlets and a size of 256.
void* rec_new(t_symbol*, long argc, t_atom*)
{
    if (argc == 1)
        return nullptr; // one argument: refuse, to test creation failure
    t_rec* x = (t_rec*)object_alloc(rec_class);
    x->proxy2 = proxy_new(x, 2, &x->inletnum);
    x->proxy1 = proxy_new(x, 1, &x->inletnum);
    if (argc == 2)
        return nullptr; // two: give up after allocating; the host must not leak the box
    x->out_right = outlet_new(x, nullptr);
    x->out_left = outlet_new(x, nullptr);
    x->clock = clock_new(x, (method)rec_tick);
    x->qelem = qelem_new(x, (method)rec_late);
    x->size = 256;
    return x;
}
void rec_free(t_rec* x)
{
    freeobject((t_object*)x->proxy1);
    freeobject((t_object*)x->proxy2);
    freeobject((t_object*)x->clock);
    qelem_free(x->qelem);
}

// a class with only a float method and a typed inlet
struct t_flo {
    t_object ob;
    void* out;
};
t_class* flo_class = nullptr;
void flo_float(t_flo*, double f) { g_log.push_back("float " + std::to_string(f)); }
void flo_in1(t_flo*, t_atom_long n) { g_log.push_back("in1 " + std::to_string(n)); }
void* flo_new(t_symbol*, long, t_atom*)
{
    t_flo* x = (t_flo*)object_alloc(flo_class);
    // This adds a typed inlet 1. An int there reaches `flo_in1`, and a float there is truncated
    // toward zero first, so -7.9 arrives as -7.
    intin(x, 1);
    x->out = outlet_new(x, nullptr);
    return x;
}

struct Host : ::testing::Test {
    // This registers both classes once for the whole suite. `SetUp` clears only the log between
    // tests, so the classes and the text handler persist.
    static void SetUpTestSuite()
    {
        rec_class = class_new("hrec", (method)rec_new, (method)rec_free, sizeof(t_rec), nullptr, A_GIMME, 0);
        class_addmethod(rec_class, (method)rec_int, "int", A_LONG, 0);
        class_addmethod(rec_class, (method)rec_bang, "bang", 0);
        class_addmethod(rec_class, (method)rec_list, "list", A_GIMME, 0);
        class_addmethod(rec_class, (method)rec_anything, "anything", A_GIMME, 0);
        class_addmethod(rec_class, (method)rec_set, "set", A_LONG, A_DEFFLOAT, A_DEFSYM, 0);
        class_addmethod(rec_class, (method)rec_emit, "emit", A_LONG, 0);
        class_addmethod(rec_class, (method)rec_arm, "arm", A_FLOAT, 0);
        class_addmethod(rec_class, (method)rec_queue, "queue", 0);
        // A_CANT methods are callable only directly. A message named "assist" falls through to
        // "anything" instead.
        class_addmethod(rec_class, (method)rec_assist, "assist", A_CANT, 0);
        t_object* attr = attr_offset_new("size", gensym("long"), 0, nullptr, nullptr, calcoffset(t_rec, size));
        class_addattr(rec_class, attr);
        // The setter installed here makes attribute messages run `rec_size`. The storage itself
        // stays at the offset of `size`, which is what `lw_attr_get` reads back.
        object_method(class_attr_get(rec_class, gensym("size")), gensym("setmethod"), gensym("set"), (method)rec_size);
        class_register(gensym("box"), rec_class);
        // A box created as "hrec2" is an ordinary hrec box, and its class name reports "hrec".
        class_alias(rec_class, gensym("hrec2"));

        flo_class = class_new("hflo", (method)flo_new, nullptr, sizeof(t_flo), nullptr, A_GIMME, 0);
        class_addmethod(flo_class, (method)flo_float, "float", A_FLOAT, 0);
        class_addmethod(flo_class, (method)flo_in1, "in1", A_LONG, 0);
        class_register(gensym("box"), flo_class);

        // Host errors, alerts and posts are appended to the same log as messages, so the tests can
        // check their order and text.
        lw_set_text_handler([](lw_event k, const char* t) {
            g_log.push_back(std::string(k == LW_ERROR ? "error: " : k == LW_ALERT ? "alert: " : "post: ") + t);
        });
    }
    void SetUp() override { g_log.clear(); }
    t_object* box(const char* cls = "hrec")
    {
        const char* why = nullptr;
        t_object* x = lw_box_new(cls, 0, nullptr, &why);
        EXPECT_NE(x, nullptr) << (why ? why : "");
        return x;
    }
    void send(t_object* x, long inlet, const char* sel, std::vector<t_atom> args = {})
    {
        // An empty argument vector is passed as a null pointer with a count of 0.
        lw_send(x, inlet, gensym(sel), (long)args.size(), args.empty() ? nullptr : args.data());
    }
    static t_atom L(t_atom_long v)
    {
        t_atom a;
        atom_setlong(&a, v);
        return a;
    }
    static t_atom F(double v)
    {
        t_atom a;
        atom_setfloat(&a, v);
        return a;
    }
    static t_atom S(const char* s)
    {
        t_atom a;
        atom_setsym(&a, gensym(s));
        return a;
    }
};

TEST_F(Host, AtomsAreSixBytesAndSymbolsRoundTrip)
{
    // The host's atoms are packed into 6 bytes. Float-to-long conversion truncates toward zero and
    // saturates, so 1e20 becomes INT32_MAX. `atom_identical` compares type as well as value.
    static_assert(sizeof(t_atom) == 6);
    t_atom a = S("hello");
    EXPECT_EQ(atom_getsym(&a), gensym("hello"));
    EXPECT_STREQ(atom_getsym(&a)->s_name, "hello");
    t_atom n = L(3);
    EXPECT_EQ(atom_getsym(&n), gensym("")); // a number reads as the empty symbol
    t_atom f = F(-2.75);
    EXPECT_EQ(atom_getlong(&f), -2); // toward zero
    t_atom big = F(1e20);
    EXPECT_EQ(atom_getlong(&big), INT32_MAX);
    EXPECT_FALSE(atom_identical(&n, &f));
    t_atom f3 = F(3.0);
    EXPECT_FALSE(atom_identical(&n, &f3)); // int 3 and float 3.0 differ
    t_atom n3 = L(3);
    EXPECT_TRUE(atom_identical(&n, &n3));
}

TEST_F(Host, GensymInternsAcrossThreads)
{
    std::vector<t_symbol*> seen(8);
    std::vector<std::thread> ts;
    // Eight threads intern the same 2000 names at once. Every thread must get back the same
    // pointer for "t1999", which shows interning does not race.
    for (int i = 0; i < 8; i++)
        ts.emplace_back([&seen, i] {
            for (int k = 0; k < 2000; k++)
                gensym(("t" + std::to_string(k)).c_str());
            seen[i] = gensym("t1999");
        });
    for (auto& t : ts)
        t.join();
    for (t_symbol* s : seen)
        EXPECT_EQ(s, seen[0]);
    t_symbol* s = gensym("bound");
    // `s_thing` is stored on the symbol itself, so a later `gensym` of the same name sees it.
    s->s_thing = (t_object*)gensym("value");
    EXPECT_EQ(gensym("bound")->s_thing, (t_object*)gensym("value"));
}

TEST_F(Host, MessagesReachTheirMethodsWithTheInletNumber)
{
    t_object* x = box();
    ASSERT_EQ(lw_box_inlets(x), 3);
    ASSERT_EQ(lw_box_outlets(x), 2);
    send(x, 0, "int", {L(5)});
    send(x, 2, "int", {L(6)});
    send(x, 1, "bang");
    send(x, 0, "list", {L(1), L(2)});
    send(x, 0, "foo", {L(1), L(2), L(3)});
    send(x, 1, "set", {L(4)}); // missing A_DEF* arguments arrive as 0 and the empty symbol
    send(x, 0, "set", {F(2.9), F(1.5), S("z")});
    send(x, 0, "assist"); // A_CANT methods are not messages: "anything" gets it
    std::vector<std::string> want = {"0:int 5", "2:int 6", "1:bang", "0:list(list) 1 2", "0:any foo 3",
                                     "1:set 4 0.000000 ", "0:set 2 1.500000 z", "0:any assist 0"};
    EXPECT_EQ(g_log, want);
    lw_box_free(x);
}

TEST_F(Host, IntAndFloatReachEachOthersMethodsAndTypedInlets)
{
    t_object* x = box("hflo");
    send(x, 0, "int", {L(3)});
    send(x, 0, "list", {F(2.5)});
    send(x, 1, "int", {L(9)});
    send(x, 1, "float", {F(-7.9)}); // truncated toward zero
    send(x, 0, "bang");
    send(x, 1, "bang");
    std::vector<std::string> want = {"float 3.000000", "float 2.500000", "in1 9", "in1 -7",
                                     "error: hflo: doesn't understand \"bang\"",
                                     "error: hflo: doesn't understand \"bang\""};
    EXPECT_EQ(g_log, want);
    lw_box_free(x);
}

TEST_F(Host, OutletsAreNumberedLeftToRightAndReachCordsAtOnce)
{
    t_object* a = box();
    t_object* b = box();
    // Valid outlets are 0 and 1, and valid inlets are 0 to 2. Outlet 2 and inlet 3 are refused.
    ASSERT_TRUE(lw_connect(a, 0, b, 0));
    ASSERT_TRUE(lw_connect(a, 1, b, 2));
    EXPECT_FALSE(lw_connect(a, 2, b, 0));
    EXPECT_FALSE(lw_connect(a, 0, b, 3));
    send(a, 0, "emit", {L(4)});
    std::vector<std::string> want = {"2:int 40", "0:int 4"};
    EXPECT_EQ(g_log, want);
    lw_box_free(b); // cords into a freed box go with it
    g_log.clear();
    send(a, 0, "emit", {L(1)});
    EXPECT_TRUE(g_log.empty());
    lw_box_free(a);
}

TEST_F(Host, AttributeMessageReachesSetterBeforeAnything)
{
    t_object* x = box();
    send(x, 0, "size", {L(12)});
    t_atom v;
    ASSERT_EQ(lw_attr_get(x, gensym("size"), &v, 1), 1);
    EXPECT_EQ(atom_getlong(&v), 12);
    EXPECT_EQ(lw_attr_get(x, gensym("nosuch"), &v, 1), -1);
    std::vector<std::string> want = {"0:size 12"};
    EXPECT_EQ(g_log, want);
    char text[64];
    ASSERT_TRUE(lw_assist(x, ASSIST_OUTLET, 1, text, sizeof text));
    EXPECT_STREQ(text, "out 1");
    lw_box_free(x);
}

TEST_F(Host, CreationFailuresAndAliases)
{
    const char* why = nullptr;
    t_atom one = L(1);
    EXPECT_EQ(lw_box_new("hrec", 1, &one, &why), nullptr);
    EXPECT_STREQ(why, "could not create");
    t_atom two[2] = {L(1), L(2)};
    EXPECT_EQ(lw_box_new("hrec", 2, two, &why), nullptr);
    EXPECT_STREQ(why, "could not create");
    EXPECT_EQ(lw_box_new("no_such_class_here", 0, nullptr, &why), nullptr);
    EXPECT_STREQ(why, "No such object");
    t_object* x = lw_box_new("hrec2", 0, nullptr, &why);
    ASSERT_NE(x, nullptr);
    EXPECT_STREQ(lw_box_classname(x), "hrec");
    lw_box_free(x);
}

TEST_F(Host, ClocksRunInTimeOrderThenArmingOrder)
{
    t_object* a = box();
    t_object* b = box();
    t_object* c = box();
    double t0 = lw_now();
    send(a, 0, "arm", {F(30)});
    send(b, 0, "arm", {F(12.5)});
    send(c, 0, "arm", {F(12.5)});
    // Re-arming moves a's deadline from 30 to 5 rather than adding a second firing. Within the 20
    // ms advance, only a (at 5) and then b and c (both at 12.5, in arming order) fire.
    send(a, 0, "arm", {F(5)}); // re-arming moves the clock
    g_log.clear();
    lw_advance(20);
    ASSERT_EQ(g_log.size(), 3u);
    EXPECT_EQ(g_log[0], "0:tick " + std::to_string(t0 + 5));
    EXPECT_EQ(g_log[1], "0:tick " + std::to_string(t0 + 12.5));
    EXPECT_EQ(g_log[2], "0:tick " + std::to_string(t0 + 12.5));
    EXPECT_DOUBLE_EQ(lw_now(), t0 + 20);
    // `gettime` reports the advanced time truncated to a whole millisecond.
    EXPECT_EQ(gettime(), (t_atom_long)(t0 + 20));
    lw_box_free(a);
    lw_box_free(b);
    lw_box_free(c);
}

TEST_F(Host, UnsetAndFreedClocksNeverRun)
{
    t_object* a = box();
    send(a, 0, "arm", {F(10)});
    t_rec* r = (t_rec*)a;
    // An unset clock and the clock of a freed box both stay silent through a 50 ms advance.
    clock_unset(r->clock);
    t_object* b = box();
    send(b, 0, "arm", {F(10)});
    lw_box_free(b);
    g_log.clear();
    lw_advance(50);
    EXPECT_TRUE(g_log.empty());
    lw_box_free(a);
}

TEST_F(Host, DeferredWorkRunsAfterTheHandlerAndQueueElementsOnce)
{
    t_object* x = box();
    send(x, 0, "queue");
    std::vector<std::string> want = {"0:queued"};
    EXPECT_EQ(g_log, want);
    lw_run_deferred();
    // The queue element runs before the deferred call, and both run only when `lw_run_deferred` is
    // called, never during the handler.
    want = {"0:queued", "0:qelem", "0:defer later 1 7"};
    EXPECT_EQ(g_log, want);
    send(x, 0, "queue");
    lw_box_free(x); // pending work of a freed box is dropped
    lw_run_deferred();
    // The second "queue" adds only "0:queued". Its qelem and deferred call die with the box,
    // leaving 4 entries.
    EXPECT_EQ(g_log.size(), 4u);
}

TEST_F(Host, SchedulerKeepsFractionsOverLongRuns)
{
    t_object* x = box();
    double t0 = lw_now();
    for (int i = 0; i < 1000; i++) {
        send(x, 0, "arm", {F(0.1)});
        // The A_FLOAT argument reaches the clock as a 32-bit float. Advancing by that same float
        // value makes each clock fire within its own step, giving 1000 ticks, and the clock must
        // not drift over the run.
        lw_advance((double)0.1f); // the clock was armed with a 32-bit float
    }
    EXPECT_EQ(g_log.size(), 1000u);
    EXPECT_NEAR(lw_now(), t0 + 1000 * (double)0.1f, 1e-9);
    lw_box_free(x);
}

TEST_F(Host, MemoryCountersSeeEveryBlock)
{
    lw_memstats before = lw_memory();
    char* p = sysmem_newptr(10);
    p = sysmem_resizeptr(p, 100);
    char** h = sysmem_newhandle(8);
    lw_memstats mid = lw_memory();
    // There are three allocations (the new pointer, its resize and the handle) but only two live
    // blocks, because the resize replaces the first block.
    EXPECT_EQ(mid.allocations - before.allocations, 3u);
    EXPECT_EQ(mid.live - before.live, 2);
    sysmem_freeptr(p);
    sysmem_freehandle(h);
    EXPECT_EQ(lw_memory().live, before.live);
    // A request of 2^50 bytes returns null instead of aborting.
    EXPECT_EQ(sysmem_newptr((t_ptr_size)1 << 50), nullptr); // refused, not a crash
}

} // namespace
