// The scheduler in logical time: clocks in a binary heap ordered by due time
// and arming order, queue elements and deferred routines in one FIFO that the
// embedder drains on the main thread.
#include "internal.h"

#include <cmath>
#include <deque>
#include <iterator>
#include <mutex>

namespace host {
namespace {

struct Clock {
    t_object hdr;
    void* owner;
    method fn;
    double when;
    uint64_t seq;
    long slot; // heap position, -1 when not armed
    double since;     // when its latest run of repeats began
    uint64_t epoch;   // in which call of lw_advance
    uint32_t repeats; // runs since then within one instant
};

// A clock that keeps re-arming itself at the time it runs (a zero delay fed
// back, or a delay too small to move the time) would hold advance for ever;
// past this many runs within one instant it is stopped. An instant is a
// nanosecond, so that delays of 1e-20 ms, which move the time only while it
// is near 0, end too.
constexpr uint32_t kMaxRepeats = 1000;
// Deferred work is how a loop that must not nest runs (a queue element fed
// back from its own output steps through an index range), so it may run far
// longer than a clock at one instant before it counts as running away.
constexpr uint32_t kMaxDeferredRuns = 1000000;
constexpr double kInstant = 1e-6;

struct Qelem {
    t_object hdr;
    void* owner;
    method fn;
    bool pending;
};

struct Task {
    Qelem* q;      // a queue element, or
    void* obj;     // a deferred routine with its message
    method fn;
    t_symbol* sel;
    std::vector<t_atom> args;
};

// A four-way heap: half the depth of a binary one, and its children share
// cache lines. Heap entries carry their keys, so that ordering never touches the clocks.
constexpr size_t kWays = 4;

struct Entry {
    double when;
    uint64_t seq;
    Clock* clock;
};

struct Scheduler {
    double now = 0;
    uint64_t seq = 0;
    std::vector<Entry> heap;
    std::deque<Task> tasks;
    bool advancing = false;
    uint64_t epoch = 0; // calls of lw_advance
    bool draining = false;
    t_atom_long lockout = 0;

    static bool before(const Entry& a, const Entry& b)
    {
        return a.when < b.when || (a.when == b.when && a.seq < b.seq);
    }
    void place(size_t i, const Entry& e)
    {
        heap[i] = e;
        e.clock->slot = (long)i;
    }
    void up(size_t i)
    {
        Entry e = heap[i];
        while (i > 0) {
            size_t p = (i - 1) / kWays;
            if (!before(e, heap[p]))
                break;
            place(i, heap[p]);
            i = p;
        }
        place(i, e);
    }
    void down(size_t i)
    {
        Entry e = heap[i];
        size_t n = heap.size();
        for (;;) {
            size_t l = kWays * i + 1;
            if (l >= n)
                break;
            size_t m = l;
            size_t end = l + kWays < n ? l + kWays : n;
            for (size_t k = l + 1; k < end; k++)
                if (before(heap[k], heap[m]))
                    m = k;
            if (!before(heap[m], e))
                break;
            place(i, heap[m]);
            i = m;
        }
        place(i, e);
    }
    void remove(Clock* c)
    {
        if (c->slot < 0)
            return;
        size_t i = (size_t)c->slot;
        c->slot = -1;
        Entry last = heap.back();
        heap.pop_back();
        if (last.clock != c) {
            heap[i] = last;
            last.clock->slot = (long)i;
            up(i);
            down((size_t)last.clock->slot);
        }
    }
    void arm(Clock* c, double when)
    {
        // a time in the past is due at once, after what is already due now
        if (!(when >= now))
            when = now;
        c->when = when;
        c->seq = seq++;
        if (c->slot >= 0) {
            size_t i = (size_t)c->slot;
            heap[i].when = when;
            heap[i].seq = c->seq;
            up(i);
            down((size_t)c->slot);
            return;
        }
        heap.push_back(Entry{when, c->seq, c});
        c->slot = (long)heap.size() - 1;
        up(heap.size() - 1);
    }
};

Scheduler& sched()
{
    static Scheduler* s = new Scheduler;
    return *s;
}

std::recursive_mutex& region()
{
    static std::recursive_mutex* m = new std::recursive_mutex;
    return *m;
}

void runaway(void* owner, const char* what)
{
    t_object* box = is_box(owner) ? (t_object*)owner : nullptr;
    std::string name = box ? lw_box_label(box) : "";
    if (box && name.empty())
        name = lw_box_classname(box);
    report_about(box, LW_ERROR, (name.empty() ? std::string("host") : name) + ": " + what);
}

} // namespace

void clock_destroy(t_object* c)
{
    Clock* k = (Clock*)c;
    sched().remove(k);
    delete k;
}

void qelem_destroy(t_object* q)
{
    Qelem* e = (Qelem*)q;
    auto& t = sched().tasks;
    for (auto it = t.begin(); it != t.end();)
        it = it->q == e ? t.erase(it) : it + 1;
    delete e;
}

void sched_forget_owner(void* owner)
{
    auto& t = sched().tasks;
    for (auto it = t.begin(); it != t.end();)
        it = (!it->q && it->obj == owner) ? t.erase(it) : it + 1;
}

} // namespace host

using namespace host;

LW_API t_clock* clock_new(void* obj, method fn)
{
    Clock* c = new Clock{{kClockClass, nullptr}, obj, fn, 0, 0, -1, -1.0, 0, 0};
    return c;
}

LW_API void clock_delay(t_clock* c, t_atom_long ms)
{
    if (c)
        sched().arm((Clock*)c, sched().now + (double)ms);
}

LW_API void clock_fdelay(t_clock* c, double ms)
{
    if (c)
        sched().arm((Clock*)c, sched().now + ms);
}

LW_API void clock_set(t_clock* c, t_atom_long when)
{
    if (c)
        sched().arm((Clock*)c, (double)when);
}

LW_API void clock_unset(t_clock* c)
{
    if (c)
        sched().remove((Clock*)c);
}

LW_API t_atom_long gettime(void)
{
    double t = std::floor(sched().now);
    return t >= 2147483647.0 ? INT32_MAX : (t_atom_long)t;
}

LW_API void clock_getftime(double* time)
{
    if (time)
        *time = sched().now;
}

LW_API t_atom_long lockout_set(t_atom_long state)
{
    t_atom_long old = sched().lockout;
    sched().lockout = state;
    return old;
}

LW_API t_qelem* qelem_new(void* obj, method fn) { return new Qelem{{kQelemClass, nullptr}, obj, fn, false}; }

LW_API void qelem_set(t_qelem* q)
{
    Qelem* e = (Qelem*)q;
    if (!e || e->pending)
        return;
    e->pending = true;
    sched().tasks.push_back(Task{e, nullptr, nullptr, nullptr, {}});
}

LW_API void qelem_unset(t_qelem* q)
{
    Qelem* e = (Qelem*)q;
    if (!e || !e->pending)
        return;
    e->pending = false;
    auto& t = sched().tasks;
    for (auto it = t.begin(); it != t.end();)
        it = it->q == e ? t.erase(it) : it + 1;
}

LW_API void qelem_free(t_qelem* q)
{
    if (q)
        qelem_destroy((t_object*)q);
}

LW_API void defer_low(void* obj, method fn, t_symbol* s, long argc, t_atom* argv)
{
    Task t{nullptr, obj, fn, s, {}};
    if (argc > 0 && argv)
        t.args.assign(argv, argv + argc);
    sched().tasks.push_back(std::move(t));
}

LW_API void critical_enter(void*) { region().lock(); }
LW_API void critical_exit(void*) { region().unlock(); }

LW_API double lw_now(void) { return sched().now; }
LW_API bool lw_in_advance(void) { return sched().advancing; }

LW_API bool lw_next_due(double* when)
{
    const Scheduler& s = sched();
    if (s.heap.empty())
        return false;
    if (when)
        *when = s.heap[0].when;
    return true;
}

LW_API void lw_run_deferred(void)
{
    Scheduler& s = sched();
    if (s.draining)
        return;
    s.draining = true;
    // Work that queues itself again (a queue element or a deferred routine
    // whose output feeds back) would hold the drain for ever: past a million
    // runs of one queue element, or of one owner's deferred routines, in one
    // drain, that work is dropped. The first owners met are counted.
    struct Count {
        const void* key;
        uint32_t runs;
    };
    Count counts[32];
    size_t counted = 0;
    while (!s.tasks.empty()) {
        Task t = std::move(s.tasks.front());
        s.tasks.pop_front();
        const void* key = t.q ? (const void*)t.q : t.obj;
        Count* c = nullptr;
        for (size_t i = 0; i < counted && !c; i++)
            if (counts[i].key == key)
                c = &counts[i];
        if (!c && counted < std::size(counts)) {
            c = &counts[counted++];
            *c = Count{key, 0};
        }
        if (c && ++c->runs > kMaxDeferredRuns) {
            if (t.q)
                t.q->pending = false;
            if (c->runs == kMaxDeferredRuns + 1)
                runaway(t.q ? t.q->owner : t.obj, "deferred work runs away, stopped");
            continue;
        }
        settle();
        if (t.q) {
            t.q->pending = false;
            ((void (*)(void*))t.q->fn)(t.q->owner);
        } else
            ((void (*)(void*, t_symbol*, long, t_atom*))t.fn)(t.obj, t.sel, (long)t.args.size(),
                                                               t.args.empty() ? nullptr : t.args.data());
    }
    s.draining = false;
}

LW_API void lw_advance(double ms)
{
    Scheduler& s = sched();
    if (!(ms > 0) || !std::isfinite(ms))
        ms = 0;
    double target = s.now + ms;
    bool outer = !s.advancing;
    if (outer)
        s.epoch++;
    s.advancing = true;
    while (!s.heap.empty() && s.heap[0].when <= target) {
        Clock* c = s.heap[0].clock;
        s.remove(c);
        s.now = c->when;
        if (!(c->when - c->since < kInstant) || c->epoch != s.epoch) {
            c->since = c->when;
            c->epoch = s.epoch;
            c->repeats = 0;
        } else if (++c->repeats >= kMaxRepeats) {
            runaway(c->owner, "clock runs away at one instant, stopped");
            continue;
        }
        settle();
        ((void (*)(void*))c->fn)(c->owner);
        lw_run_deferred();
    }
    s.now = target;
    if (outer)
        s.advancing = false;
}
