// The Pd library: one Pd class per Listwerk class and alias, each Pd object
// owning one box of the host library. The host library and the externals are
// loaded through the glue in a scope of their own (Pd has functions of the
// same names as the host API).
#include "glue.h"

#include <m_pd.h>
extern "C" {
#include <s_stuff.h>
}

#include <dlfcn.h>

#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

const lwg_api* api = nullptr;

struct t_lwpd;

struct t_lwinlet {
    t_pd pd;
    t_lwpd* owner;
    int index;
};

struct t_lwpd {
    t_object obj;
    void* box;
    t_symbol* dir; // the patch's folder
    int ninlets;
    t_lwinlet* inlets; // for inlets 1 ..
    int noutlets;
    t_outlet** outlets;
};

t_class* inlet_class;
t_class* control_class;
t_pd* control; // bound to "listwerk": dialog answers, sync
t_clock* pdclock;
double started; // Pd's logical time when the library loaded
double armed;   // the host time the Pd clock is set for
int depth;      // deliveries under way
t_symbol* volume;
int answers;    // dialog answers queued and not used yet

// Host time is Pd's logical time since the library loaded, in ms.
double elapsed() { return clock_gettimesince(started); }

void rearm()
{
    double due;
    if (!api->next_due(&due)) {
        clock_unset(pdclock);
        return;
    }
    armed = due;
    double wait = due - elapsed();
    clock_delay(pdclock, wait > 0 ? wait : 0);
}

// Before the outermost delivery the host catches up with Pd's time; after it,
// deferred work runs and the Pd clock is set for the next due clock.
void enter(t_symbol* dir)
{
    if (depth++ > 0)
        return;
    double now = elapsed();
    if (now > api->now())
        api->advance_to(now);
    if (dir && dir != volume && api->set_volume(dir->s_name))
        volume = dir;
}

void leave()
{
    if (--depth > 0)
        return;
    api->run_deferred();
    rearm();
}

// A clock that re-arms itself with a delay too small to move Pd's time (near
// time 0, where such delays still move the host's) would tick for ever at one
// instant, each tick a new advance: after 1000 ticks within a nanosecond the
// host is advanced past that nanosecond in one go, where its own guard stops
// the clock that runs away.
constexpr double kInstant = 1e-6;
constexpr int kMaxTicks = 1000;
double runstart;
int runticks;

void tick(void*)
{
    depth++;
    double now = elapsed();
    double to = armed > now ? armed : now;
    if (runticks > 0 && to - runstart < kInstant) {
        if (++runticks > kMaxTicks)
            to = runstart + kInstant;
    } else {
        runstart = to;
        runticks = 1;
    }
    api->advance_to(to);
    leave();
}

// A Pd float that is whole and within 32 bits reaches the object as an int.
void from_pd(const t_atom& a, lwg_atom& out)
{
    if (a.a_type == A_FLOAT) {
        double f = a.a_w.w_float;
        if (f == std::floor(f) && f >= -2147483648.0 && f < 2147483648.0)
            out = {LWG_INT, (int32_t)f, 0, nullptr};
        else
            out = {LWG_FLOAT, 0, (float)f, nullptr};
    } else if (a.a_type == A_SYMBOL)
        out = {LWG_SYM, 0, 0, a.a_w.w_symbol->s_name};
    else
        out = {LWG_SYM, 0, 0, ""};
}

constexpr int kShort = 32;

void deliver(t_lwpd* x, int inlet, t_symbol* s, int argc, t_atom* argv)
{
    lwg_atom small[kShort];
    std::vector<lwg_atom> big;
    lwg_atom* v = small;
    if (argc > kShort) {
        big.resize((size_t)argc);
        v = big.data();
    }
    for (int i = 0; i < argc; i++)
        from_pd(argv[i], v[i]);
    const char* sel = s->s_name;
    if (s == &s_float)
        sel = argc == 1 && v[0].kind == LWG_INT ? "int" : "float";
    enter(x->dir);
    api->send(x->box, inlet, sel, argc, v);
    leave();
}

void lw_bang(t_lwpd* x) { deliver(x, 0, &s_bang, 0, nullptr); }
void lw_float(t_lwpd* x, t_floatarg f)
{
    t_atom a;
    SETFLOAT(&a, f);
    deliver(x, 0, &s_float, 1, &a);
}
void lw_symbol(t_lwpd* x, t_symbol* s)
{
    t_atom a;
    SETSYMBOL(&a, s);
    deliver(x, 0, &s_symbol, 1, &a);
}
void lw_list(t_lwpd* x, t_symbol*, int argc, t_atom* argv) { deliver(x, 0, &s_list, argc, argv); }
void lw_anything(t_lwpd* x, t_symbol* s, int argc, t_atom* argv) { deliver(x, 0, s, argc, argv); }

void in_bang(t_lwinlet* p) { deliver(p->owner, p->index, &s_bang, 0, nullptr); }
void in_float(t_lwinlet* p, t_floatarg f)
{
    t_atom a;
    SETFLOAT(&a, f);
    deliver(p->owner, p->index, &s_float, 1, &a);
}
void in_symbol(t_lwinlet* p, t_symbol* s)
{
    t_atom a;
    SETSYMBOL(&a, s);
    deliver(p->owner, p->index, &s_symbol, 1, &a);
}
void in_list(t_lwinlet* p, t_symbol*, int argc, t_atom* argv) { deliver(p->owner, p->index, &s_list, argc, argv); }
void in_anything(t_lwinlet* p, t_symbol* s, int argc, t_atom* argv) { deliver(p->owner, p->index, s, argc, argv); }

// Ints leave as Pd floats; everything else keeps its shape.
void on_outlet(void* owner, int outlet, const char* sel, int argc, const lwg_atom* argv)
{
    t_lwpd* x = (t_lwpd*)owner;
    if (outlet < 0 || outlet >= x->noutlets)
        return;
    t_outlet* out = x->outlets[outlet];
    t_atom small[kShort];
    std::vector<t_atom> big;
    t_atom* v = small;
    if (argc > kShort) {
        big.resize((size_t)argc);
        v = big.data();
    }
    for (int i = 0; i < argc; i++) {
        if (argv[i].kind == LWG_INT)
            SETFLOAT(&v[i], (t_float)argv[i].i);
        else if (argv[i].kind == LWG_FLOAT)
            SETFLOAT(&v[i], (t_float)argv[i].f);
        else
            SETSYMBOL(&v[i], gensym(argv[i].s));
    }
    t_symbol* s = gensym(sel);
    if (s == &s_bang && argc == 0)
        outlet_bang(out);
    else if ((s == gensym("int") || s == &s_float) && argc == 1 && v[0].a_type == A_FLOAT)
        outlet_float(out, v[0].a_w.w_float);
    else if (s == &s_list)
        outlet_list(out, &s_list, argc, v);
    else
        outlet_anything(out, s, argc, v);
}

void on_text(int kind, const char* text, void* owner)
{
    if (kind == LWG_POST)
        post("%s", text);
    else
        pd_error(owner, "%s", text);
}

// Without a GUI a dialog takes the answer queued before it ("dialog FILE" or
// "dialog cancel" sent to "listwerk"), and is cancelled when there is none.
// With one, Pd's file panel opens, and the file chosen answers the next dialog.
void on_dialog(const char* text)
{
    if (answers > 0) {
        answers--;
        return;
    }
    if (!sys_havegui()) {
        post("listwerk: dialog %s: no answer queued, cancelled", text);
        return;
    }
    const char* dir = volume ? volume->s_name : ".";
    if (std::string(text).rfind("save", 0) == 0)
        sys_vgui("pdtk_savepanel {listwerk} {%s}\n", dir);
    else
        sys_vgui("pdtk_openpanel {listwerk} {%s}\n", dir);
    post("listwerk: the file chosen answers the next dialog; send the message again");
}

// Every Pd class made, by name, for the shared new routine.
std::unordered_map<t_symbol*, t_class*> g_classes;

t_class* find_pd_class(t_symbol* s)
{
    auto it = g_classes.find(s);
    return it == g_classes.end() ? nullptr : it->second;
}

// The folders files are looked for in: the patch's, then Pd's search path.
void add_paths(t_symbol* dir)
{
    if (dir)
        api->add_file_path(dir->s_name);
    for (t_namelist* n = STUFF->st_searchpath; n; n = n->nl_next)
        api->add_file_path(n->nl_string);
}

void* lw_new(t_symbol* s, int argc, t_atom* argv)
{
    std::vector<lwg_atom> args((size_t)argc);
    for (int i = 0; i < argc; i++)
        from_pd(argv[i], args[(size_t)i]);
    // the name typed picks the box's class, so that an alias makes its class
    t_class* c = find_pd_class(s);
    if (!c)
        return nullptr;
    t_lwpd* x = (t_lwpd*)pd_new(c);
    x->dir = canvas_getdir(canvas_getcurrent());
    add_paths(x->dir);
    enter(x->dir);
    const char* why = nullptr;
    x->box = api->box_new(s->s_name, argc, args.data(), x, &why);
    if (!x->box) {
        leave();
        pd_error(x, "%s: %s", s->s_name, why ? why : "could not create");
        pd_free(&x->obj.ob_pd);
        return nullptr;
    }
    x->ninlets = api->box_inlets(x->box);
    x->noutlets = api->box_outlets(x->box);
    if (x->ninlets > 1) {
        x->inlets = (t_lwinlet*)getbytes(sizeof(t_lwinlet) * (size_t)(x->ninlets - 1));
        for (int i = 1; i < x->ninlets; i++) {
            t_lwinlet* p = &x->inlets[i - 1];
            p->pd = inlet_class;
            p->owner = x;
            p->index = i;
            inlet_new(&x->obj, &p->pd, nullptr, nullptr);
        }
    }
    if (x->noutlets > 0) {
        x->outlets = (t_outlet**)getbytes(sizeof(t_outlet*) * (size_t)x->noutlets);
        for (int i = 0; i < x->noutlets; i++)
            x->outlets[i] = outlet_new(&x->obj, nullptr);
    }
    leave();
    return x;
}

void lw_free(t_lwpd* x)
{
    if (x->box) {
        enter(nullptr);
        api->box_free(x->box);
        x->box = nullptr;
        leave();
    }
    if (x->inlets)
        freebytes(x->inlets, sizeof(t_lwinlet) * (size_t)(x->ninlets - 1));
    if (x->outlets)
        freebytes(x->outlets, sizeof(t_outlet*) * (size_t)x->noutlets);
}

void control_dialog(t_pd*, t_symbol* file)
{
    if (file == gensym("cancel") ? api->queue_dialog(nullptr) : api->queue_dialog(file->s_name))
        answers++;
    else
        pd_error(nullptr, "listwerk: dialog: no file name in \"%s\"", file->s_name);
}

void control_callback(t_pd*, t_symbol* file)
{
    if (api->queue_dialog(file->s_name))
        answers++;
}

void control_sync(t_pd*)
{
    enter(nullptr);
    leave();
}

} // namespace

extern "C" __attribute__((visibility("default"))) void listwerk_setup(void)
{
    if (api)
        return; // loaded once already (by -lib and a declare, say)
    Dl_info info;
    if (!dladdr((void*)&listwerk_setup, &info) || !info.dli_fname) {
        pd_error(nullptr, "listwerk: cannot tell where the library is");
        return;
    }
    std::string dir = info.dli_fname;
    dir = dir.substr(0, dir.find_last_of('/'));
    std::string glue = dir + "/liblwpdglue.so";
    // its own scope first, so that the host library's gensym, outlet_new, ...
    // are not Pd's
    void* h = dlopen(glue.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (!h) {
        pd_error(nullptr, "listwerk: %s", dlerror());
        return;
    }
    auto get = (const lwg_api* (*)())dlsym(h, "lwg_get");
    if (!get) {
        pd_error(nullptr, "listwerk: %s has no lwg_get", glue.c_str());
        return;
    }
    api = get();
    static const lwg_callbacks cb = {on_outlet, on_text, on_dialog};
    started = clock_getlogicaltime();
    api->start(dir.c_str(), &cb);

    inlet_class = class_new(gensym("listwerk inlet"), nullptr, nullptr, sizeof(t_lwinlet), CLASS_PD, A_NULL);
    class_addbang(inlet_class, (t_method)in_bang);
    class_addfloat(inlet_class, (t_method)in_float);
    class_addsymbol(inlet_class, (t_method)in_symbol);
    class_addlist(inlet_class, (t_method)in_list);
    class_addanything(inlet_class, (t_method)in_anything);

    control_class = class_new(gensym("listwerk control"), nullptr, nullptr, sizeof(t_pd), CLASS_PD, A_NULL);
    class_addmethod(control_class, (t_method)control_dialog, gensym("dialog"), A_SYMBOL, A_NULL);
    class_addmethod(control_class, (t_method)control_callback, gensym("callback"), A_SYMBOL, A_NULL);
    class_addmethod(control_class, (t_method)control_sync, gensym("sync"), A_NULL);
    control = pd_new(control_class);
    pd_bind(control, gensym("listwerk"));
    pdclock = clock_new(control, (t_method)tick);

    std::vector<std::string> names;
    api->classes([](const char* n, void* ctx) { ((std::vector<std::string>*)ctx)->push_back(n); }, &names);
    int made = 0;
    for (const std::string& n : names) {
        const char* cls = nullptr;
        const char* description = nullptr;
        if (!api->describe(n.c_str(), &cls, &description))
            continue;
        t_class* c = class_new(gensym(n.c_str()), (t_newmethod)(void (*)())lw_new, (t_method)lw_free, sizeof(t_lwpd),
                               CLASS_DEFAULT, A_GIMME, A_NULL);
        class_addbang(c, (t_method)lw_bang);
        class_addfloat(c, (t_method)lw_float);
        class_addsymbol(c, (t_method)lw_symbol);
        class_addlist(c, (t_method)lw_list);
        class_addanything(c, (t_method)lw_anything);
        class_sethelpsymbol(c, gensym(cls));
        g_classes[gensym(n.c_str())] = c;
        made++;
    }
    post("listwerk: %d classes", made);
}
