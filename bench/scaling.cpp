// How the time per message grows with the list length, for every external the
// build made (found in its externals/ folder, so that a new object enters the
// table when it is built), and how making, connecting, using and freeing
// boxes grows with their number.
//
// Each class gets every generic input shape at its left inlet, the same shape
// stored at its right inlet first when it has one; the searching objects get
// the shapes that are worst for a search read step by step as well. The list
// size is set to the length. The figure per class is its steepest shape; the
// exponent is the least-squares slope of log time against log length over
// 10^4, 10^5 and 10^6.
#include "scaling.h"

#include "lwhost.h"
#include "maxapi.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace scaling {
namespace {

using Atoms = std::vector<t_atom>;
using Clock = std::chrono::steady_clock;

constexpr long kLengths[] = {1000, 10000, 100000, 1000000};
constexpr int kSizes = 4;

t_atom num(long v)
{
    t_atom a;
    atom_setlong(&a, (t_atom_long)v);
    return a;
}
t_atom sym(const char* s)
{
    t_atom a;
    atom_setsym(&a, gensym(s));
    return a;
}

// What goes in: a setup message (or none), the list stored at the right inlet
// (where there is one) and the list or message timed at the left.
struct Input {
    const char* setup = nullptr; // sent at the left inlet first, e.g. "wildcard"
    Atoms setupargs;
    Atoms stored;
    t_symbol* sel = nullptr; // the left message's selector: "list", or a message's
    Atoms probe;
};

struct Shape {
    const char* name;
    std::function<void(long n, Input& in)> make;
};

Atoms zeros_then_one(long n)
{
    Atoms a(n, num(0));
    a[n - 1] = num(1);
    return a;
}

// Generic shapes: the same at both inlets.
std::vector<Shape> generic_shapes()
{
    auto same = [](auto fill) {
        return [fill](long n, Input& in) {
            in.stored.resize(n);
            for (long i = 0; i < n; i++)
                in.stored[i] = fill(n, i);
            in.probe = in.stored;
        };
    };
    return {
        {"equal", same([](long, long) { return num(1); })},
        {"distinct", [](long n, Input& in) {
             in.stored.resize(n);
             std::vector<long> v(n);
             for (long i = 0; i < n; i++)
                 v[i] = i;
             std::mt19937 rng(7);
             std::shuffle(v.begin(), v.end(), rng);
             for (long i = 0; i < n; i++)
                 in.stored[i] = num(v[i]);
             in.probe = in.stored;
             std::reverse(in.probe.begin(), in.probe.end());
         }},
        {"sorted", same([](long, long i) { return num(i); })},
        {"reversed", same([](long n, long i) { return num(n - 1 - i); })},
        {"floats", [](long n, Input& in) {
             std::mt19937 rng(11);
             std::uniform_real_distribution<double> d(-1000, 1000);
             in.stored.resize(n);
             for (auto& a : in.stored)
                 atom_setfloat(&a, d(rng));
             in.probe = in.stored;
             std::shuffle(in.probe.begin(), in.probe.end(), rng);
         }},
    };
}

// Near-matches: what a search read step by step compares longest.
void near_match(long n, Input& in)
{
    in.stored = zeros_then_one(n);
    in.probe = zeros_then_one(n / 2);
}
void periodic(long n, Input& in)
{
    in.stored.resize(n);
    for (long i = 0; i < n; i++)
        in.stored[i] = num(i % 2);
    in.probe.resize(n / 2);
    for (long i = 0; i < n / 2; i++)
        in.probe[i] = num(i % 2);
    in.probe[n / 2 - 1] = num(in.probe[n / 2 - 2].a_w.w_long); // ...0 1 1: off by the last
}

std::map<std::string, std::vector<Shape>> class_shapes()
{
    std::vector<Shape> search = {{"near-match", near_match}, {"periodic", periodic}};
    auto findseq = search;
    // a message: its selector matches anything, the rest is a near-match
    findseq.push_back({"message", [](long n, Input& in) {
                           in.stored = zeros_then_one(n);
                           in.sel = gensym("any");
                           in.probe = zeros_then_one(n / 2 - 1);
                       }});
    // a stored symbol matches anything too: read step by step
    findseq.push_back({"stored-symbol", [](long n, Input& in) {
                           near_match(n, in);
                           in.stored[0] = sym("any");
                       }});
    auto locate = search;
    // the wildcard atom splits the target into two runs
    locate.push_back({"wildcard", [](long n, Input& in) {
                          in.setup = "wildcard";
                          in.setupargs = {num(9)};
                          in.stored = zeros_then_one(n);
                          in.probe = zeros_then_one(n / 2);
                          in.probe[n / 4] = num(9);
                      }});
    return {{"qseek", search}, {"qfindseq", findseq}, {"qlocate", locate}};
}

// Classes built: one library per class in externals/.
std::vector<std::string> built_classes(const std::string& dir)
{
    std::vector<std::string> out;
    if (DIR* d = opendir((dir + "/externals").c_str())) {
        while (dirent* e = readdir(d)) {
            std::string f = e->d_name;
            if (f.size() > 3 && f.compare(f.size() - 3, 3, ".so") == 0)
                out.push_back(f.substr(0, f.size() - 3));
        }
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// A box of the class with its list size set to n; null when it cannot be
// made (it is then made with one argument, as some objects need).
t_object* make_box(const std::string& cls, long n)
{
    const char* why = nullptr;
    t_object* x = lw_box_new(cls.c_str(), 0, nullptr, &why);
    if (!x) {
        t_atom one = num(1);
        x = lw_box_new(cls.c_str(), 1, &one, &why);
    }
    if (!x)
        return nullptr;
    for (long i = 0; const char* name = lw_box_attr_name(x, i); i++)
        if (std::strcmp(name, "maxlistsize") == 0) {
            t_atom a = num(n);
            lw_send(x, 0, gensym("maxlistsize"), 1, &a);
        }
    return x;
}

// The fastest of the repetitions of one message, in ms; a fresh copy of the
// atoms each time (not timed), in case a handler writes into them.
double time_message(t_object* x, long inlet, t_symbol* sel, const Atoms& atoms, double budget_ms, int maxreps)
{
    double best = 1e300, total = 0;
    Atoms copy;
    for (int rep = 0; rep < maxreps && (rep < 2 || total < budget_ms); rep++) {
        copy = atoms;
        auto t0 = Clock::now();
        lw_send(x, inlet, sel, (long)copy.size(), copy.data());
        double t = ms_since(t0);
        best = std::min(best, t);
        total += t;
        if (t > budget_ms)
            break;
    }
    return best;
}

double slope(const double* t, int from, int to)
{
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int k = 0;
    for (int i = from; i <= to; i++) {
        if (!(t[i] > 0))
            return NAN;
        double lx = std::log((double)kLengths[i]), ly = std::log(t[i]);
        sx += lx;
        sy += ly;
        sxx += lx * lx;
        sxy += lx * ly;
        k++;
    }
    if (k < 2)
        return NAN;
    return (k * sxy - sx * sy) / (k * sxx - sx * sx);
}

struct Row {
    std::string cls, shape;
    double t[kSizes] = {NAN, NAN, NAN, NAN}; // ms per message
    double exponent = NAN;
    bool partial = false; // the largest lengths left out: too slow
    int from = 1, to = kSizes - 1; // the lengths the exponent is fitted over
};

const char* kRule = "--------------------------------------------------------------------------------------------------------";

void print_row(const Row& r, bool markdown)
{
    auto us = [](double ms) {
        static char buf[4][32];
        static int k = 0;
        char* b = buf[k++ % 4];
        if (!(ms >= 0))
            std::snprintf(b, 32, "-");
        else if (ms * 1000 < 10)
            std::snprintf(b, 32, "%.2f", ms * 1000);
        else if (ms * 1000 < 1000)
            std::snprintf(b, 32, "%.1f", ms * 1000);
        else
            std::snprintf(b, 32, "%.0f", ms * 1000);
        return (const char*)b;
    };
    char e[32];
    if (std::isnan(r.exponent))
        std::snprintf(e, sizeof e, "-");
    else if (r.partial)
        std::snprintf(e, sizeof e, "%.2f (10^%d-10^%d)", r.exponent, r.from + 3, r.to + 3);
    else
        std::snprintf(e, sizeof e, "%.2f", r.exponent);
    // the last decade alone: past the caches and the branch predictor's
    // memory, where only the algorithm's growth is left
    char d[16];
    double last = slope(r.t, 2, 3);
    if (std::isnan(last))
        std::snprintf(d, sizeof d, "-");
    else
        std::snprintf(d, sizeof d, "%.2f", last);
    if (markdown)
        std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |\n", r.cls.c_str(), r.shape.c_str(), us(r.t[0]),
                    us(r.t[1]), us(r.t[2]), us(r.t[3]), e, d);
    else
        std::printf("%-12s %-14s %10s %10s %10s %10s  %-20s %s\n", r.cls.c_str(), r.shape.c_str(), us(r.t[0]),
                    us(r.t[1]), us(r.t[2]), us(r.t[3]), e, d);
    std::fflush(stdout);
}

// One class, one shape, every length: the stored list first, then the timed
// message. A length whose time, grown by the slope seen so far, would pass
// `limit_ms` a message is left out.
Row measure(const std::string& cls, const Shape& shape, double limit_ms)
{
    Row r;
    r.cls = cls;
    r.shape = shape.name;
    for (int k = 0; k < kSizes; k++) {
        long n = kLengths[k];
        if (k >= 2) {
            double growth = r.t[k - 1] / r.t[k - 2];
            if (r.t[k - 1] * std::max(growth, 10.0) > limit_ms) {
                r.partial = true;
                break;
            }
        }
        Input in;
        shape.make(n, in);
        t_object* x = make_box(cls, n);
        if (!x)
            break;
        if (in.setup)
            lw_send(x, 0, gensym(in.setup), (long)in.setupargs.size(), in.setupargs.data());
        if (lw_box_inlets(x) > 1)
            lw_send(x, 1, gensym("list"), (long)in.stored.size(), in.stored.data());
        t_symbol* sel = in.sel ? in.sel : gensym("list");
        // the big lengths with fewer repetitions: their figure is steadier
        int reps = n >= 1000000 ? 5 : n >= 100000 ? 10 : 200;
        r.t[k] = time_message(x, 0, sel, in.probe, n >= 100000 ? 60 : 20, reps);
        lw_box_free(x);
        lw_advance(0);
    }
    int last = kSizes - 1;
    while (last > 0 && !(r.t[last] >= 0))
        last--;
    r.from = last == kSizes - 1 ? 1 : std::max(0, last - 1);
    r.to = last;
    r.exponent = slope(r.t, r.from, r.to);
    return r;
}

// The memory floor: one plain pass copying n atoms into a second list, the
// least any list object does; its growth past the caches is the machine's.
void floor_row(bool markdown)
{
    Row r;
    r.cls = "(floor)";
    r.shape = "copy";
    for (int k = 0; k < kSizes; k++) {
        long n = kLengths[k];
        Atoms a(n, num(1)), b(n, num(0));
        double best = 1e300;
        for (int rep = 0; rep < (n >= 1000000 ? 5 : 50); rep++) {
            auto t0 = Clock::now();
            std::memcpy(b.data(), a.data(), n * sizeof(t_atom));
            asm volatile("" : : "r"(b.data()) : "memory");
            best = std::min(best, ms_since(t0));
        }
        r.t[k] = best;
    }
    r.exponent = slope(r.t, 1, 3);
    print_row(r, markdown);
}

} // namespace

int run(const std::string& package, const std::string& only, bool markdown)
{
    auto classes = built_classes(package);
    auto extra = class_shapes();
    auto generic = generic_shapes();
    std::printf("\nScaling: time per message in microseconds (fastest repetition), list size = length; the worst "
                "shape per class (steepest growth); exponent fitted over 10^4 .. 10^6\n");
    if (markdown)
        std::printf("| class | worst shape | 10^3 | 10^4 | 10^5 | 10^6 | exponent | 10^5-10^6 |\n"
                    "|---|---|---:|---:|---:|---:|---:|---:|\n");
    else
        std::printf("%-12s %-14s %10s %10s %10s %10s  %-20s %s\n%.104s\n", "class", "worst shape", "10^3", "10^4",
                    "10^5", "10^6", "exponent", "10^5-10^6", kRule);
    floor_row(markdown);
    auto start = Clock::now();
    std::vector<Row> findings;
    for (const std::string& cls : classes) {
        if (!only.empty() && ("," + only + ",").find("," + cls + ",") == std::string::npos)
            continue;
        std::vector<Shape> shapes = generic;
        if (auto it = extra.find(cls); it != extra.end())
            shapes.insert(shapes.end(), it->second.begin(), it->second.end());
        Row worst;
        bool any = false;
        for (const Shape& s : shapes) {
            Row r = measure(cls, s, 3000);
            if (std::getenv("LWBENCH_ALLSHAPES"))
                print_row(r, false);
            // the worst: the steepest growth; a shape cut short counts first
            bool steeper = r.partial != worst.partial ? r.partial : r.exponent > worst.exponent;
            if (r.t[0] >= 0 && (!any || steeper || std::isnan(worst.exponent)))
                worst = r;
            any = any || r.t[0] >= 0;
        }
        if (!any) {
            std::printf("%-12s could not be made\n", cls.c_str());
            continue;
        }
        print_row(worst, markdown);
        if (worst.exponent > 1.15 || worst.partial)
            findings.push_back(worst);
    }
    std::printf("(%.0f s)\n", ms_since(start) / 1000);
    if (!findings.empty()) {
        std::printf("Above exponent 1.15:\n");
        for (const Row& r : findings)
            std::printf("  %s (%s): %.2f\n", r.cls.c_str(), r.shape.c_str(), r.exponent);
    }
    return 0;
}

// Boxes of one class, each one's outlet into the next one's right inlet (so
// that a message stops there): made, connected, one message at every box,
// freed in the order a patcher closes, each phase timed.
void patch(long n, double* made, double* connected, double* sent, double* freed)
{
    std::vector<t_object*> boxes(n);
    t_atom args[2] = {sym("@maxlistsize"), num(4)};
    auto t0 = Clock::now();
    for (long i = 0; i < n; i++)
        boxes[i] = lw_box_new("qgreater", 2, args, nullptr);
    *made = ms_since(t0);
    t0 = Clock::now();
    for (long i = 0; i + 1 < n; i++)
        lw_connect(boxes[i], 0, boxes[i + 1], 1);
    *connected = ms_since(t0);
    t0 = Clock::now();
    t_symbol* s_int = gensym("int");
    for (long i = 0; i < n; i++) {
        t_atom a = num(i);
        lw_send(boxes[i], 0, s_int, 1, &a);
    }
    *sent = ms_since(t0);
    t0 = Clock::now();
    for (long i = 0; i < n; i++)
        lw_box_free(boxes[i]);
    *freed = ms_since(t0);
}

int run_patch()
{
    std::printf("\nPatch: n boxes (qgreater), each into the next one's right inlet; ms for each phase, and ns per box "
                "in all\n%8s %9s %9s %9s %9s %12s\n",
                "boxes", "make", "connect", "send", "free", "ns per box");
    for (long n : {25000L, 50000L, 100000L}) {
        double best[4] = {1e300, 1e300, 1e300, 1e300}, total = 1e300;
        for (int rep = 0; rep < 3; rep++) {
            double t[4];
            patch(n, &t[0], &t[1], &t[2], &t[3]);
            for (int k = 0; k < 4; k++)
                best[k] = std::min(best[k], t[k]);
            total = std::min(total, t[0] + t[1] + t[2] + t[3]);
        }
        std::printf("%8ld %9.1f %9.1f %9.1f %9.1f %12.0f\n", n, best[0], best[1], best[2], best[3], total * 1e6 / n);
    }
    return 0;
}

} // namespace scaling
