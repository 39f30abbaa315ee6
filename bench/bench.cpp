// The message path against the physical floor, in one run:
//   1. the floor: element-wise max of two 256-member atom lists, as a plain loop;
//   2. qgreater doing the same through the host, its outlet into a sink;
//   3. an int through a chain of 10 boxes: ns per hop;
//   4. the scheduler: n clocks armed at random logical times, then run;
// then the scaling table of every external and the patch of many boxes
// (scaling.cpp). --scaling-only skips the first part, --no-scaling the second;
// --scaling-classes=a,b measures only those classes; --markdown prints the
// table for the README.
#include "lw.h"
#include "lwhost.h"

#include "scaling.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Both the floor and the qgreater runs use lists of this many atoms, and qgreater's stored list is
// given to it as arguments of the same length.
constexpr int kMembers = 256;

// --- the floor -------------------------------------------------------------------

struct Lists {
    // `in` rises as 0, 1, ... 255 while `stored` falls as 256, 255, ... 1, so `stored` wins below
    // member 128, the two tie at 128 and `in` wins above it; neither side wins every member. The
    // float lists are the same values halved.
    std::vector<t_atom> in, stored, out;
    explicit Lists(bool floats) : in(kMembers), stored(kMembers), out(kMembers)
    {
        for (int i = 0; i < kMembers; i++) {
            if (floats) {
                atom_setfloat(&in[i], i * 0.5);
                atom_setfloat(&stored[i], (kMembers - i) * 0.5);
            } else {
                atom_setlong(&in[i], i);
                atom_setlong(&stored[i], kMembers - i);
            }
        }
    }
};

// A pair of longs keeps a long maximum. Any other mix of long and float is compared as doubles and
// stored as a float: long 3 against float 2.5 gives float 3.0. Any other type, such as a symbol,
// copies the input member. noinline keeps the loop a separate call that the compiler cannot fold
// into the timing loop.
__attribute__((noinline)) void floor_max(const t_atom* in, const t_atom* st, t_atom* out, int n)
{
    for (int i = 0; i < n; i++) {
        const t_atom& x = in[i];
        const t_atom& s = st[i];
        if (x.a_type == A_LONG && s.a_type == A_LONG) {
            out[i].a_type = A_LONG;
            out[i].a_w.w_long = x.a_w.w_long > s.a_w.w_long ? x.a_w.w_long : s.a_w.w_long;
        } else if ((x.a_type == A_LONG || x.a_type == A_FLOAT) && (s.a_type == A_LONG || s.a_type == A_FLOAT)) {
            double a = x.a_type == A_FLOAT ? x.a_w.w_float : x.a_w.w_long;
            double b = s.a_type == A_FLOAT ? s.a_w.w_float : s.a_w.w_long;
            out[i].a_type = A_FLOAT;
            out[i].a_w.w_float = (float)(a > b ? a : b);
        } else
            out[i] = x;
    }
}

// Argument 1 times float lists and 0 times long lists. DoNotOptimize and ClobberMemory make each
// iteration's writes to `out` count, so the loop cannot be dropped.
void BM_Floor(benchmark::State& state)
{
    Lists l(state.range(0) != 0);
    for (auto _ : state) {
        floor_max(l.in.data(), l.stored.data(), l.out.data(), kMembers);
        benchmark::DoNotOptimize(l.out.data());
        benchmark::ClobberMemory();
    }
}
// The runs are named BM_Floor/floats:1 and BM_Floor/floats:0, and main looks the times up under
// those names.
BENCHMARK(BM_Floor)->ArgName("floats")->Arg(1)->Arg(0);

// --- boxes of the bench's own: a sink and a pass-through ------------------------------

struct t_pass {
    // The object header comes first, so a t_pass pointer can be used as a t_object pointer.
    t_object ob;
    void* outlet;
};
// Both are set once by setup_host. The sink shares t_pass's size but never sets its outlet.
t_class* sink_class;
t_class* pass_class;

// The sink's methods do nothing, so the time measured ends where a message arrives at the sink.
void sink_list(t_pass*, t_symbol*, long, t_atom*) {}
void sink_int(t_pass*, t_atom_long) {}
// Forwards the int unchanged, so one int sent at the first box of a chain crosses every link.
void pass_int(t_pass* x, t_atom_long n) { outlet_int(x->outlet, n); }
void* sink_new(t_symbol*, long, t_atom*) { return object_alloc(sink_class); }
void* pass_new(t_symbol*, long, t_atom*)
{
    t_pass* x = (t_pass*)object_alloc(pass_class);
    x->outlet = outlet_new(x, nullptr);
    return x;
}

// Every benchmark calls this, and so does main on the scaling path; the static flag makes the
// registration run only once per process. The text handler discards every text event the host
// reports.
void setup_host()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    lw_add_search_path(LW_PACKAGE_DIR);
    lw_set_text_handler([](lw_event, const char*) {});
    sink_class = class_new("benchsink", (method)sink_new, nullptr, sizeof(t_pass), nullptr, A_GIMME, 0);
    class_addmethod(sink_class, (method)sink_list, "list", A_GIMME, 0);
    class_addmethod(sink_class, (method)sink_int, "int", A_LONG, 0);
    class_register(gensym("box"), sink_class);
    pass_class = class_new("benchpass", (method)pass_new, nullptr, sizeof(t_pass), nullptr, A_GIMME, 0);
    class_addmethod(pass_class, (method)pass_int, "int", A_LONG, 0);
    class_register(gensym("box"), pass_class);
}

// On failure this prints the host's reason, or "?" when there is none, and exits with status 1, so
// no benchmark ever runs with a null box. The default empty argument list passes a count of 0.
t_object* make(const char* cls, std::vector<t_atom> args = {})
{
    const char* why = nullptr;
    t_object* x = lw_box_new(cls, (long)args.size(), args.data(), &why);
    if (!x) {
        std::fprintf(stderr, "lwbench: %s: %s\n", cls, why ? why : "?");
        std::exit(1);
    }
    return x;
}

void BM_Qgreater(benchmark::State& state)
{
    setup_host();
    Lists l(state.range(0) != 0);
    // The stored list becomes the creation arguments, and each list sent at inlet 0 is compared
    // member by member against it.
    t_object* q = make("qgreater", l.stored);
    t_object* sink = make("benchsink");
    lw_connect(q, 0, sink, 0);
    t_symbol* s_list = gensym("list");
    for (auto _ : state) {
        lw_send(q, 0, s_list, kMembers, l.in.data());
        benchmark::ClobberMemory();
    }
    lw_box_free(q);
    lw_box_free(sink);
}
BENCHMARK(BM_Qgreater)->ArgName("floats")->Arg(1)->Arg(0);

// The chain is 10 pass boxes and a sink, linked by 9 connections between passes and 1 into the
// sink, so each send crosses 10 connections. main divides the chain's time by this number to get
// the time per hop.
constexpr int kHops = 10;

void BM_Chain(benchmark::State& state)
{
    setup_host();
    std::vector<t_object*> boxes;
    for (int i = 0; i < kHops; i++)
        boxes.push_back(make("benchpass"));
    t_object* sink = make("benchsink");
    for (int i = 0; i + 1 < kHops; i++)
        lw_connect(boxes[i], 0, boxes[i + 1], 0);
    lw_connect(boxes.back(), 0, sink, 0);
    t_symbol* s_int = gensym("int");
    t_atom a;
    atom_setlong(&a, 1);
    for (auto _ : state)
        lw_send(boxes[0], 0, s_int, 1, &a);
    state.counters["hops"] = kHops;
    for (t_object* b : boxes)
        lw_box_free(b);
    lw_box_free(sink);
}
BENCHMARK(BM_Chain);

// --- the scheduler ---------------------------------------------------------------

struct t_tick {
    t_object ob;
    t_clock* clock;
};
t_class* tick_class;
int64_t g_ticks = 0;
void tick_fire(t_tick*) { g_ticks++; }

// The tick class is made the first time this benchmark runs. Its clocks call tick_fire, which only
// counts.
void BM_Scheduler(benchmark::State& state)
{
    setup_host();
    if (!tick_class)
        tick_class = class_new("benchtick", nullptr, nullptr, sizeof(t_tick), nullptr, A_GIMME, 0);
    int n = (int)state.range(0);
    std::vector<t_tick*> ticks(n);
    for (auto& t : ticks) {
        t = (t_tick*)object_alloc(tick_class);
        t->clock = clock_new(t, (method)tick_fire);
    }
    // The fixed seed gives every run and every size the same delays, all within [0, 1000).
    // Advancing by 1000 therefore covers every clock armed in that iteration.
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> when(0, 1000);
    std::vector<double> delays(n);
    for (double& d : delays)
        d = when(rng);
    for (auto _ : state) {
        for (int i = 0; i < n; i++)
            clock_fdelay(ticks[i]->clock, delays[i]);
        lw_advance(1000);
    }
    // With an iteration-invariant rate that is inverted, the counter becomes the elapsed time
    // divided by iterations times n, that is, the time per event.
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["ns_per_event"] =
        benchmark::Counter((double)n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Each clock is freed before the box that owns it.
    for (auto t : ticks) {
        freeobject((t_object*)t->clock);
        lw_box_free((t_object*)t);
    }
}
// The sizes are 1000, 10000 and 100000 clocks. Times are reported in ms, which Recorder multiplies
// by 1e6 to get ns.
BENCHMARK(BM_Scheduler)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

// Remembers each benchmark's time so that the ratios can be printed after.
class Recorder : public benchmark::ConsoleReporter {
public:
    // Maps each benchmark name to its fastest real time in ns.
    std::map<std::string, double> ns;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // the fastest repetition: the least disturbed by the rest of the machine
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Iteration)
                continue;
            // ms is the only unit converted; every other run uses the default ns unit and is kept
            // as is.
            double t = r.GetAdjustedRealTime() * (r.time_unit == benchmark::kMillisecond ? 1e6 : 1);
            auto it = ns.find(r.benchmark_name());
            if (it == ns.end() || t < it->second)
                ns[r.benchmark_name()] = t;
        }
        // The normal console table is still printed after the times are recorded.
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

// The bench's own flags are taken out and the remaining arguments are packed down through `kept`,
// so benchmark::Initialize sees only its own flags. 18 is the length of "--scaling-classes=".
int main(int argc, char** argv)
{
    bool scaling_on = true, message_path = true, markdown = false;
    std::string only;
    int kept = 1;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--no-scaling") == 0)
            scaling_on = false;
        else if (std::strcmp(argv[i], "--scaling-only") == 0)
            message_path = false;
        else if (std::strcmp(argv[i], "--markdown") == 0)
            markdown = true;
        else if (std::strncmp(argv[i], "--scaling-classes=", 18) == 0)
            only = argv[i] + 18;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    // With --scaling-only no Google benchmark runs. The patch runs only when no class filter is
    // given, and its status becomes the exit status.
    if (!message_path) {
        setup_host();
        scaling::run(LW_PACKAGE_DIR, only, markdown);
        return only.empty() ? scaling::run_patch() : 0;
    }
    Recorder rec;
    benchmark::RunSpecifiedBenchmarks(&rec);
    // A benchmark that did not run gives 0, for example one excluded by a filter, and each summary
    // line below needs both of its figures positive.
    auto get = [&](const char* k) { return rec.ns.count(k) ? rec.ns[k] : 0.0; };
    std::printf("\n");
    // kind[7] is the digit after "floats:", which tells floats from ints.
    for (const char* kind : {"floats:1", "floats:0"}) {
        double floor = get((std::string("BM_Floor/") + kind).c_str());
        double q = get((std::string("BM_Qgreater/") + kind).c_str());
        if (floor > 0 && q > 0)
            std::printf("qgreater / floor (%s): %.2f  (%.0f ns vs %.0f ns; target at most 1.2)\n",
                        kind[7] == '1' ? "floats" : "ints", q / floor, q, floor);
    }
    if (double chain = get("BM_Chain"); chain > 0)
        std::printf("chain of %d boxes: %.2f ns per hop (target at most 4)\n", kHops, chain / kHops);
    // Each time is divided by its clock count to give ns per event. 16.6 and 9.97 are log2 of
    // 100000 and of 1000, so their quotient is the growth a log2 cost per event would show.
    double s1 = get("BM_Scheduler/1000"), s2 = get("BM_Scheduler/100000");
    if (s1 > 0 && s2 > 0)
        std::printf("scheduler: %.1f ns per event at 1,000 clocks, %.1f at 100,000 (x%.2f for 100x the clocks; "
                    "log2 grows x%.2f)\n",
                    s1 / 1000, s2 / 100000, (s2 / 100000) / (s1 / 1000), 16.6 / 9.97);
    // Here the patch's return value is ignored and the exit status stays 0.
    if (scaling_on) {
        scaling::run(LW_PACKAGE_DIR, only, markdown);
        if (only.empty())
            scaling::run_patch();
    }
    return 0;
}
