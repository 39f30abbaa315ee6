// What a class declares about itself, for help texts and reference pages.
#include "internal.h"

using namespace host;

LW_API const void* lw_class_declaration(const char* classname)
{
    t_class* c = lw_class_load(classname);
    if (!c)
        return nullptr;
    auto it = c->methods.find(gensym("lwdecl"));
    if (it == c->methods.end())
        return nullptr;
    const void* d = nullptr;
    ((void (*)(const void**))it->second->fn)(&d);
    return d;
}
