/*
 * Runs the frame's part of an object's life from the one declaration kept in this external: it
 * makes and frees proxies and declared buffers by their recorded offsets, answers assistance from
 * the declared texts, and finishes class registration. It also caps list sizes from creation
 * arguments. Class<T> fills the declaration through decl_mut before decl_class and decl_finish
 * read it.
 */
#include "object.h"

#include "proxies.h"

#include <cstring>

namespace lw {

namespace {
Decl g_decl;
// Bound as "lwdecl" on the class; it writes the declaration's address into `out` for whoever calls
// it.
void lwdecl_method(void* out) { *(const Decl**)out = &g_decl; }
} // namespace

const Decl& decl() { return g_decl; }
Decl& decl_mut() { return g_decl; }

void box_proxies(Box* b, long ninlets)
{
    // Inlet 0 needs no proxy: 3 inlets give 2 proxies, and 0 or 1 give none.
    long n = ninlets > 1 ? ninlets - 1 : 0;
    b->nproxies = 0;
    b->proxies = nullptr;
    bool typed = false;
    // A single Typed inlet right of the left one means no proxies at all; make then creates intin
    // inlets for the typed ones.
    for (int i = 1; i < g_decl.ninlets; i++)
        typed = typed || (InletKind)g_decl.inlets[i].kind == InletKind::Typed;
    if (n == 0 || typed)
        return;
    b->proxies = (void**)sysmem_newptr((t_ptr_size)n * sizeof(void*));
    b->nproxies = n;
    proxies_new(b, b->proxies, n, &b->inletnum);
}

void box_free_proxies(Box* b)
{
    // Null when no proxies were made, so the call returns at once.
    if (!b->proxies)
        return;
    proxies_free(b->proxies, b->nproxies);
    sysmem_freeptr(b->proxies);
    b->proxies = nullptr;
    b->nproxies = 0;
}

static Buffer& at(void* x, const BufferDecl& d) { return *(Buffer*)((char*)x + d.offset); }

void box_buffers(void* x, t_atom_long size, const Args& a)
{
    for (int i = 0; i < g_decl.nbuffers; i++) {
        const BufferDecl& d = g_decl.buffers[i];
        buffer_new(at(x, d), size, d.fill);
        // Fromargs buffers are first filled with their fill, then overwritten by the creation
        // arguments.
        if (d.fromargs)
            buffer_setargs(at(x, d), size, d.fill, a.argc, a.argv);
    }
}

void box_free_buffers(void* x)
{
    for (int i = 0; i < g_decl.nbuffers; i++)
        buffer_free(at(x, g_decl.buffers[i]));
}

void box_resize_buffers(void* x, t_atom_long oldsize, t_atom_long newsize)
{
    // Buffers marked ownresize are skipped here; Class::setter calls their own resizers instead.
    for (int i = 0; i < g_decl.nbuffers; i++)
        if (!g_decl.buffers[i].ownresize)
            buffer_resize(at(x, g_decl.buffers[i]), oldsize, newsize, g_decl.buffers[i].fill);
}

void box_assist(void*, void*, long kind, long index, char* s)
{
    const Decl& d = g_decl;
    const char* text = "default";
    // With 2 declared inlets, index 5 gets inlet 1's text under Past::Last, and "default"
    // otherwise.
    if (kind == ASSIST_INLET) {
        if (index >= 0 && index < d.ninlets)
            text = d.inlets[index].assist;
        else if (d.pastinlets == Past::Last && d.ninlets > 0)
            text = d.inlets[d.ninlets - 1].assist;
    } else if (index >= 0 && index < d.noutlets)
        text = d.outlets[index].assist;
    else if (d.pastoutlets == Past::Last && d.noutlets > 0)
        text = d.outlets[d.noutlets - 1].assist;
    assist_copy(s, text);
}

t_class* decl_class(method make, method destroy, long size)
{
    return class_begin(g_decl.name, make, destroy, size);
}

void decl_finish(t_class* c, method setter, long sizeoffset)
{
    // The standard inletinfo is bound only when the object gives no inletinfo function of its own.
    bool stdinfo = g_decl.inletinfo && !g_decl.inletinfofn;
    if (g_decl.assist)
        add_assist(c, g_decl.assistfn ? g_decl.assistfn : (method)box_assist, stdinfo);
    else if (stdinfo)
        class_addmethod(c, (method)stdinletinfo, "inletinfo", A_CANT, 0);
    if (g_decl.inletinfofn)
        class_addmethod(c, g_decl.inletinfofn, "inletinfo", A_CANT, 0);
    class_addmethod(c, (method)lwdecl_method, "lwdecl", A_CANT, 0);
    if (setter)
        add_sizeattr(c, sizeoffset, setter, g_decl.size.name);
    class_finish(c, &c, false);
    for (int i = 0; i < g_decl.naliases; i++)
        class_alias(c, gensym(g_decl.aliases[i]));
    if (g_decl.findercategory)
        finder_addclass(g_decl.findercategory, g_decl.findername ? g_decl.findername : g_decl.name);
    if (g_decl.banner)
        banner();
}

// A request of 1 << 25 is posted and cut to 16777216.
t_atom_long cap_size(t_atom_long n)
{
    if (n > kLargestListSize) {
        object_post(nullptr, "Listwerk: %s %ld is too large; using %ld", g_decl.size.name, (long)n,
                    (long)kLargestListSize);
        return kLargestListSize;
    }
    return n;
}

} // namespace lw
