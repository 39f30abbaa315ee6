// Loading externals by class name: each is a library named by its class in a
// folder of externals; aliases come from the object-mapping files in init/.
#include "internal.h"

#include <dlfcn.h>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace host {
t_class* find_class(const std::string& name);

namespace {

struct Loader {
    std::vector<std::string> dirs;           // folders of externals, in search order
    std::unordered_map<std::string, std::string> mappings; // alias -> library name
    std::set<std::string> tried;              // libraries already loaded or missing
    std::unordered_map<std::string, std::string> failed; // library -> why it did not load
    std::vector<std::string> paths;           // tried by the last lw_box_new that loaded
    // live boxes in creation order; a freed box leaves a hole that is closed
    // once holes are many, so that freeing costs no scan of the others
    std::vector<t_object*> boxes;
    std::unordered_map<const void*, size_t> where; // box -> its place in boxes
    size_t holes = 0;
    std::string why;                          // of the last lw_box_new
    bool isolate = false;                     // load with the library's own scope first
};

Loader& loader()
{
    static Loader* l = new Loader;
    return *l;
}

bool isdir(const std::string& p)
{
    DIR* d = opendir(p.c_str());
    if (d)
        closedir(d);
    return d != nullptr;
}

// Lines of the form "max objectfile ALIAS LIBRARY;".
void read_mappings(const std::string& dir)
{
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    std::vector<std::string> files;
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.')
            files.push_back(dir + "/" + e->d_name);
    closedir(d);
    std::sort(files.begin(), files.end());
    for (const std::string& f : files) {
        std::ifstream in(f);
        std::string line;
        while (std::getline(in, line)) {
            std::replace(line.begin(), line.end(), ';', ' ');
            std::istringstream words(line);
            std::string a, b, alias, lib;
            if (words >> a >> b >> alias >> lib && a == "max" && b == "objectfile")
                loader().mappings.emplace(alias, lib);
        }
    }
}

bool isfile(const std::string& p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The first library of that name that loads; otherwise the loader's own
// reason is kept for every later attempt.
bool try_load(const std::string& lib)
{
    Loader& l = loader();
    if (!l.tried.insert(lib).second)
        return false;
    std::string why;
    for (const std::string& dir : l.dirs) {
        std::string path = dir + "/" + lib + ".so";
        if (!isfile(path)) {
            l.paths.push_back(path + ": no such file");
            continue;
        }
        void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | (l.isolate ? RTLD_DEEPBIND : 0));
        if (!h) {
            const char* e = dlerror();
            std::string text = e ? e : "cannot load " + path;
            l.paths.push_back(path + ": " + text);
            if (why.empty())
                why = text;
            continue;
        }
        auto entry = (int (*)())dlsym(h, "main");
        if (!entry) {
            report(LW_ERROR, lib + ": no entry point in " + path);
            l.paths.push_back(path + ": no entry point main");
            l.failed[lib] = "no entry point main in " + path;
            return false;
        }
        l.paths.push_back(path + ": loaded");
        entry();
        return true;
    }
    if (why.empty())
        why = "no library " + lib + ".so in the folders of externals";
    l.failed[lib] = why;
    return false;
}

} // namespace

bool is_box(const void* p)
{
    const Loader& l = loader();
    return l.where.count(p) != 0;
}

namespace {
void add_box(t_object* x)
{
    Loader& l = loader();
    l.where[x] = l.boxes.size();
    l.boxes.push_back(x);
}

void remove_box(t_object* x)
{
    Loader& l = loader();
    auto it = l.where.find(x);
    if (it == l.where.end())
        return;
    l.boxes[it->second] = nullptr;
    l.where.erase(it);
    if (++l.holes > 64 && l.holes > l.boxes.size() / 2) {
        size_t n = 0;
        for (t_object* b : l.boxes)
            if (b) {
                l.where[b] = n;
                l.boxes[n++] = b;
            }
        l.boxes.resize(n);
        l.holes = 0;
    }
}

// One entry of `o` in the incoming list of `to`.
void forget_incoming(t_object* to, Outlet* o)
{
    std::vector<Outlet*>& in = to->o_info->incoming;
    auto it = std::find(in.begin(), in.end(), o);
    if (it != in.end()) {
        *it = in.back();
        in.pop_back();
    }
}
} // namespace

std::vector<std::string>* g_refused = nullptr;

// Cords into x go from the outlets that sent them; cords out of x leave the
// incoming lists of their targets. Only x's own cords are touched.
void forget_cords_to(t_object* x)
{
    remove_box(x);
    std::vector<Outlet*>& in = x->o_info->incoming;
    std::sort(in.begin(), in.end());
    in.erase(std::unique(in.begin(), in.end()), in.end());
    for (Outlet* o : in)
        o->cords.erase(std::remove_if(o->cords.begin(), o->cords.end(), [x](const Cord& c) { return c.to == x; }),
                       o->cords.end());
    in.clear();
    for (Outlet* o : x->o_info->outlets) {
        for (const Cord& c : o->cords)
            if (c.to != x)
                forget_incoming(c.to, o);
        o->cords.clear();
    }
}

void note_cord(t_object* to, Outlet* from) { to->o_info->incoming.push_back(from); }

} // namespace host

using namespace host;

LW_API void lw_add_search_path(const char* dir)
{
    if (!dir)
        return;
    std::string d = dir;
    while (d.size() > 1 && d.back() == '/')
        d.pop_back();
    Loader& l = loader();
    for (const std::string& p : {d, d + "/externals"})
        if (isdir(p) && std::find(l.dirs.begin(), l.dirs.end(), p) == l.dirs.end())
            l.dirs.push_back(p);
    read_mappings(d + "/init");
    std::string parent = d.substr(0, d.find_last_of('/'));
    if (!parent.empty() && parent != d)
        read_mappings(parent + "/init");
}

LW_API void lw_isolate_externals(bool on) { loader().isolate = on; }

LW_API t_object* lw_box_new(const char* classname, long argc, t_atom* argv, const char** why)
{
    Loader& l = loader();
    std::string name = classname ? classname : "";
    l.why.clear();
    l.paths.clear();
    t_class* c = find_class(name);
    std::string lib = name;
    if (!c) {
        auto m = l.mappings.find(name);
        if (m != l.mappings.end())
            lib = m->second;
        if (lib.find('/') == std::string::npos && !lib.empty())
            try_load(lib);
        c = find_class(name);
    }
    if (!c) {
        auto f = l.failed.find(lib);
        if (lib.empty() || lib.find('/') != std::string::npos)
            l.why = "not a class name";
        else if (f != l.failed.end())
            l.why = f->second;
        else
            l.why = lib + ".so makes no class " + name;
        if (why)
            *why = "No such object";
        return nullptr;
    }
    std::vector<t_object*> made;
    std::vector<t_object*>* outer = g_creating;
    std::vector<std::string> refused;
    std::vector<std::string>* outer_refused = g_refused;
    g_creating = &made;
    g_refused = &refused;
    t_object* x = (t_object*)((void* (*)(t_symbol*, long, t_atom*))c->newfn)(gensym(name.c_str()), argc, argv);
    g_creating = outer;
    g_refused = outer_refused;
    for (const std::string& r : refused)
        l.why += (l.why.empty() ? "" : "; ") + r;
    if (!x) {
        for (t_object* m : made)
            release_box(m);
        if (l.why.empty())
            l.why = made.empty() ? "no object made" : "the object refused its arguments";
        if (why)
            *why = "could not create";
        return nullptr;
    }
    add_box(x);
    return x;
}

LW_API const char* lw_box_why(void) { return loader().why.c_str(); }

LW_API const char* lw_box_tried(long i)
{
    const Loader& l = loader();
    return i >= 0 && (size_t)i < l.paths.size() ? l.paths[(size_t)i].c_str() : nullptr;
}

LW_API void lw_classes(void (*fn)(const char* name, void* ctx), void* ctx)
{
    const Loader& l = loader();
    std::set<std::string> names;
    for (const std::string& dir : l.dirs) {
        DIR* d = opendir(dir.c_str());
        if (!d)
            continue;
        while (dirent* e = readdir(d)) {
            std::string f = e->d_name;
            if (f.size() > 3 && f.compare(f.size() - 3, 3, ".so") == 0 && f.rfind("lib", 0) != 0)
                names.insert(f.substr(0, f.size() - 3));
        }
        closedir(d);
    }
    for (const auto& [alias, lib] : l.mappings)
        if (names.count(lib))
            names.insert(alias);
    for (const std::string& n : names)
        fn(n.c_str(), ctx);
}

// The class named NAME (or an alias), loading its library when needed.
LW_API t_class* lw_class_load(const char* classname)
{
    std::string name = classname ? classname : "";
    t_class* c = find_class(name);
    if (c)
        return c;
    Loader& l = loader();
    auto m = l.mappings.find(name);
    std::string lib = m != l.mappings.end() ? m->second : name;
    if (lib.find('/') == std::string::npos && !lib.empty())
        try_load(lib);
    return find_class(name);
}
