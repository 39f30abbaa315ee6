// The host side of the Pd library: loaded in a scope of its own, so that it
// and the externals bind to the host library, not to Pd's functions of the
// same names.
#include "glue.h"
#include "lwhost.h"
#include "object.h"

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Set only by start; until then every handler below returns without calling out, so output before
// start is dropped.
const lwg_callbacks* g_cb = nullptr;
// Filled by box_new and cleared by box_free; an unlisted box's outlet messages are dropped, and
// text about it reaches the console with a null owner.
std::unordered_map<const t_object*, void*> g_owner; // box -> its Pd object
// Directories already given to lw_add_file_path, so a folder named again for each new box is added
// only once.
std::set<std::string> g_paths;

// Lists up to this long cross on the stack; longer ones in a vector.
constexpr int kShort = 32;

void* owner_of(const t_object* box)
{
    auto it = g_owner.find(box);
    return it == g_owner.end() ? nullptr : it->second;
}

// Each kind fills only its own field and leaves the others zero or null; an atom of any other type
// crosses as the empty symbol.
void to_lwg(const t_atom& a, lwg_atom& out)
{
    switch (a.a_type) {
    case A_LONG:
        out = {LWG_INT, a.a_w.w_long, 0, nullptr};
        break;
    case A_FLOAT:
        out = {LWG_FLOAT, 0, a.a_w.w_float, nullptr};
        break;
    case A_SYM:
        // The string handed over is the symbol's own name pointer, not a copy.
        out = {LWG_SYM, 0, 0, atom_getsym(&a)->s_name};
        break;
    default:
        out = {LWG_SYM, 0, 0, ""};
    }
}

// A null string from the other side becomes the empty symbol, so gensym never sees null.
void to_max(const lwg_atom& a, t_atom& out)
{
    if (a.kind == LWG_INT)
        atom_setlong(&out, a.i);
    else if (a.kind == LWG_FLOAT)
        atom_setfloat(&out, a.f);
    else
        atom_setsym(&out, gensym(a.s ? a.s : ""));
}

// Installed as the host's outlet handler: finds the Pd object that owns the box and passes it the
// message in plain lwg_atom form.
void on_outlet(t_object* owner, long outlet, t_symbol* sel, long argc, const t_atom* argv)
{
    void* o = owner_of(owner);
    if (!o || !g_cb)
        return;
    // Up to kShort atoms convert into the stack array and only a longer list allocates; a 40-atom
    // list resizes big to 40 and converts into that.
    lwg_atom small[kShort];
    std::vector<lwg_atom> big;
    lwg_atom* v = small;
    if (argc > kShort) {
        big.resize((size_t)argc);
        v = big.data();
    }
    for (long i = 0; i < argc; i++)
        to_lwg(argv[i], v[i]);
    // The converted array lives only until this function returns, so the callback must use it
    // before then.
    g_cb->outlet(o, (int)outlet, sel->s_name, (int)argc, v);
}

// Post and alert map to their own kinds and anything else counts as an error; when lw_text_box
// names a box, the line carries that box's owner.
void on_text(lw_event kind, const char* text)
{
    if (g_cb)
        g_cb->text(kind == LW_POST ? LWG_POST : kind == LW_ALERT ? LWG_ALERT : LWG_ERROR, text,
                   lw_text_box() ? owner_of(lw_text_box()) : nullptr);
}

void on_dialog(const char* text)
{
    if (g_cb)
        g_cb->dialog(text);
}

// Stores the callbacks and installs the three handlers; externals load isolated and PACKAGE joins
// the search path.
void start(const char* package, const lwg_callbacks* cb)
{
    g_cb = cb;
    lw_isolate_externals(true);
    lw_add_search_path(package);
    lw_set_text_handler(on_text);
    lw_set_outlet_handler(on_outlet);
    lw_set_dialog_handler(on_dialog);
    lw_observe_new_outlets(true);
}

// Loads the class, then reports its own name, which differs from CLS for an alias, and the
// declared description, empty when there is none.
bool describe(const char* cls, const char** name, const char** description)
{
    t_class* c = lw_class_load(cls);
    if (!c)
        return false;
    const lw::Decl* d = (const lw::Decl*)lw_class_declaration(cls);
    *name = class_nameget(c)->s_name;
    *description = d && d->description ? d->description : "";
    return true;
}

void* box_new(const char* cls, int argc, const lwg_atom* argv, void* owner, const char** why)
{
    std::vector<t_atom> args((size_t)argc);
    for (int i = 0; i < argc; i++)
        to_max(argv[i], args[(size_t)i]);
    const char* what = nullptr;
    // An empty argument list passes null rather than the data of an empty vector.
    t_object* x = lw_box_new(cls, argc, args.empty() ? nullptr : args.data(), &what);
    if (!x) {
        // Static so the text outlives the return; the next failure overwrites it, so WHY must be
        // read before another box is made.
        static std::string text;
        text = std::string(what ? what : "could not create") + ": " + lw_box_why();
        *why = text.c_str();
        return nullptr;
    }
    // Recorded against OWNER so this box's outlet messages reach that owner.
    g_owner[x] = owner;
    return x;
}

// The box is freed before its entry goes, so any message it sends while being freed still finds
// its owner.
void box_free(void* box)
{
    lw_box_free((t_object*)box);
    g_owner.erase((t_object*)box);
}

// The same stack-or-vector scheme as on_outlet, in the other direction; the selector becomes a
// host symbol.
void send(void* box, int inlet, const char* sel, int argc, const lwg_atom* argv)
{
    t_atom small[kShort];
    std::vector<t_atom> big;
    t_atom* v = small;
    if (argc > kShort) {
        big.resize((size_t)argc);
        v = big.data();
    }
    for (int i = 0; i < argc; i++)
        to_max(argv[i], v[i]);
    lw_send((t_object*)box, inlet, gensym(sel), argc, v);
}

void add_file_path(const char* dir)
{
    // Null and empty names are ignored, as is a directory already added.
    if (dir && *dir && g_paths.insert(dir).second)
        lw_add_file_path(dir);
}

// Positional initialisation, so the order must match lwg_api's members. advance_to turns an
// absolute time into the delta lw_advance takes: at now 100, t 250 advances by 150.
const lwg_api g_api = {
    start,
    lw_classes,
    describe,
    box_new,
    [](void* b) { return (int)lw_box_inlets((t_object*)b); },
    [](void* b) { return (int)lw_box_outlets((t_object*)b); },
    box_free,
    send,
    lw_now,
    lw_next_due,
    [](double t) { lw_advance(t - lw_now()); },
    lw_run_deferred,
    add_file_path,
    lw_set_volume,
    lw_queue_dialog_answer,
    [](void* b, int kind, int index, char* text, int size) { return lw_assist((t_object*)b, kind, index, text, size); },
};

} // namespace

// The entry point the Pd library looks up by name to reach everything above.
const lwg_api* lwg_get(void) { return &g_api; }
