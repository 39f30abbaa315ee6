// Loading externals by class name: each is a library named by its class in a
// folder of externals; aliases come from the object-mapping files in init/.
#include "internal.h"

#include <dlfcn.h>
#include <dirent.h>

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
    std::vector<t_object*> boxes;             // live boxes, in creation order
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

bool try_load(const std::string& lib)
{
    Loader& l = loader();
    if (!l.tried.insert(lib).second)
        return false;
    for (const std::string& dir : l.dirs) {
        std::string path = dir + "/" + lib + ".so";
        void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!h)
            continue;
        auto entry = (int (*)())dlsym(h, "main");
        if (!entry) {
            report(LW_ERROR, lib + ": no entry point in " + path);
            return false;
        }
        entry();
        return true;
    }
    return false;
}

} // namespace

void forget_cords_to(t_object* x)
{
    Loader& l = loader();
    l.boxes.erase(std::remove(l.boxes.begin(), l.boxes.end(), x), l.boxes.end());
    for (t_object* b : l.boxes)
        for (Outlet* o : b->o_info->outlets)
            o->cords.erase(std::remove_if(o->cords.begin(), o->cords.end(), [x](const Cord& c) { return c.to == x; }),
                           o->cords.end());
}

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

LW_API t_object* lw_box_new(const char* classname, long argc, t_atom* argv, const char** why)
{
    std::string name = classname ? classname : "";
    t_class* c = find_class(name);
    if (!c) {
        Loader& l = loader();
        auto m = l.mappings.find(name);
        std::string lib = m != l.mappings.end() ? m->second : name;
        if (lib.find('/') == std::string::npos && !lib.empty())
            try_load(lib);
        c = find_class(name);
    }
    if (!c) {
        if (why)
            *why = "No such object";
        return nullptr;
    }
    std::vector<t_object*> made;
    std::vector<t_object*>* outer = g_creating;
    g_creating = &made;
    t_object* x = (t_object*)((void* (*)(t_symbol*, long, t_atom*))c->newfn)(gensym(name.c_str()), argc, argv);
    g_creating = outer;
    if (!x) {
        for (t_object* m : made)
            release_box(m);
        if (why)
            *why = "could not create";
        return nullptr;
    }
    loader().boxes.push_back(x);
    return x;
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
