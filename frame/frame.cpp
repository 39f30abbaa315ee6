/*
 * Shared machinery for the objects: class creation and registration with a banner posted once, the
 * saved list-size attribute, assist texts, and Buffer helpers that keep an atom block plus a count
 * while each caller passes the capacity. scan_args splits the creation arguments from a trailing
 * size attribute, ListCore bundles three buffers resized together, and the output rules decide
 * whether atoms go out as one number, a symbol message or a list.
 */
#include "lw.h"

#include <cstring>

namespace lw {

t_class* class_begin(const char* name, method newroutine, method freeroutine, long size)
{
    return class_new(name, newroutine, freeroutine, size, nullptr, A_GIMME, 0);
}

// The s_thing of one interned symbol is a flag shared by every class, so only the first class to
// finish posts the banner.
void banner()
{
    t_symbol* seen = gensym("bannerseen");
    t_symbol* posted = gensym("listwerkposted");
    if (seen->s_thing == (t_object*)posted)
        return;
    object_post(nullptr, "Listwerk 1.0: list, expression, storage, motion and MIDI objects");
    seen->s_thing = (t_object*)posted;
}

// The class is registered in the box namespace before the caller's slot receives it.
void class_finish(t_class* c, t_class** slot, bool withbanner)
{
    class_register(gensym("box"), c);
    *slot = c;
    if (withbanner)
        banner();
}

// The attribute reads a long at offset; its get method is cleared, its set method becomes setter,
// and it is marked to be saved.
void add_sizeattr(t_class* c, long offset, method setter, const char* name)
{
    t_symbol* longtype = gensym("long");
    t_object* attr = attr_offset_new(name, longtype, 0, nullptr, nullptr, offset);
    class_addattr(c, attr);
    t_object* a = class_attr_get(c, gensym(name));
    object_method(a, gensym("setmethod"), gensym("get"), (method) nullptr);
    object_method(a, gensym("setmethod"), gensym("set"), setter);
    class_attr_addattr_parse(c, name, "save", longtype, 0, "1");
}

void add_assist(t_class* c, method assist, bool inletinfo)
{
    class_addmethod(c, assist, "assist", A_CANT, 0);
    if (inletinfo)
        class_addmethod(c, (method)stdinletinfo, "inletinfo", A_CANT, 0);
}

void assist_copy(char* dst, const char* text) { std::strcpy(dst, text); }

void assist_common(long kind, long index, char* dst, const char* in0, const char* in1, const char* out0)
{
    assist_texts(kind, index, dst, {in0, in1}, {out0});
}

// --- buffers ---------------------------------------------------------------

static void fillrange(t_atom* a, t_atom_long from, t_atom_long to, const t_atom& fill)
{
    for (t_atom_long i = from; i < to; i++)
        a[i] = fill;
}

// All size atoms are filled, yet count starts at 0; the buffer does not record its capacity, so
// callers pass it again on every call.
void buffer_new(Buffer& b, t_atom_long size, const t_atom& fill)
{
    if (size < 0)
        size = 0;
    // never a null block, so that a zero-size buffer can still be resized
    b.atoms = (t_atom*)sysmem_newptr((t_ptr_size)(size > 0 ? size : 1) * sizeof(t_atom));
    b.count = 0;
    fillrange(b.atoms, 0, size, fill);
}

void buffer_free(Buffer& b)
{
    if (b.atoms)
        sysmem_freeptr(b.atoms);
    b.atoms = nullptr;
    b.count = 0;
}

// Only slots past the old size take the fill: resizing from 4 to 6 fills slots 4 and 5, and
// shrinking trims count to the new size.
void buffer_resize(Buffer& b, t_atom_long oldsize, t_atom_long newsize, const t_atom& fill)
{
    b.atoms = (t_atom*)sysmem_resizeptr(b.atoms, (t_ptr_size)(newsize > 0 ? newsize : 1) * sizeof(t_atom));
    if (b.count > newsize)
        b.count = newsize;
    if (newsize > oldsize)
        fillrange(b.atoms, oldsize < 0 ? 0 : oldsize, newsize, fill);
}

void buffer_setall(Buffer& b, t_atom_long size, const t_atom& a)
{
    fillrange(b.atoms, 0, size, a);
    // count becomes 1, not size, after every member is filled.
    b.count = size > 0 ? 1 : 0;
}

// Copies at most size atoms, none for a negative argc; memmove allows an overlapping source, and
// copying a buffer onto itself is skipped. Returns the count copied.
t_atom_long buffer_copy(Buffer& b, t_atom_long size, long argc, const t_atom* argv)
{
    t_atom_long k = argc < size ? (t_atom_long)argc : size;
    if (k < 0)
        k = 0;
    if (k > 0 && b.atoms != argv)
        std::memmove(b.atoms, argv, (size_t)k * sizeof(t_atom));
    b.count = k;
    return k;
}

void buffer_setlist(Buffer& b, t_atom_long size, const t_atom& fill, long argc, const t_atom* argv)
{
    t_atom_long k = buffer_copy(b, size, argc, argv);
    fillrange(b.atoms, k, size, fill);
}

// With size 4 and fill 0: no arguments give 0 0 0 0, one argument 5 gives 5 5 5 5 with count 1,
// and 5 6 gives 5 6 0 0 with count 2.
void buffer_setargs(Buffer& b, t_atom_long size, const t_atom& fill, long argc, const t_atom* argv)
{
    if (argc <= 0)
        buffer_setall(b, size, fill);
    else if (argc == 1)
        buffer_setall(b, size, argv[0]);
    else
        buffer_setlist(b, size, fill, argc, argv);
}

// --- creation arguments -------------------------------------------------------

Args scan_args(long argc, t_atom* argv, t_atom_long base, SizeDefault rule, const char* attr)
{
    // Starts from the base size; GrowWithCount raises it to argc when there are more arguments
    // than base.
    Args r{argc, argv, base};
    if (rule == SizeDefault::GrowWithCount && argc > base)
        r.size = (t_atom_long)argc;
    t_symbol* key = gensym(attr);
    for (long i = 0; i < argc - 1; i++) {
        // The first attribute symbol followed by an int ends the real arguments there; a negative
        // value leaves the size as it was.
        if (argv[i].a_type == A_SYM && atom_getsym(&argv[i]) == key && argv[i + 1].a_type == A_LONG) {
            r.argc = i;
            if (argv[i + 1].a_w.w_long >= 0)
                r.size = argv[i + 1].a_w.w_long;
            break;
        }
    }
    if (r.size > kLargestListSize) {
        object_post(nullptr, "Listwerk: %s %ld is too large; using %ld", attr + 1, (long)r.size,
                    (long)kLargestListSize);
        r.size = kLargestListSize;
    }
    return r;
}

// Rejects no argument, a negative value or one above kLargestListSize, leaving *size unchanged and
// returning false.
bool setter_size(long argc, const t_atom* argv, t_atom_long* size, const char* name)
{
    if (argc < 1 || !argv)
        return false;
    t_atom_long n = atom_getlong(argv);
    if (n < 0)
        return false;
    if (n > kLargestListSize) {
        object_post(nullptr, "Listwerk: %s %ld is too large; the largest is %ld", name, (long)n,
                    (long)kLargestListSize);
        return false;
    }
    *size = n;
    return true;
}

// --- the element-wise core ---------------------------------------------------------

void core_new(ListCore& c, t_atom_long size, const t_atom& fill)
{
    t_atom zero = along(0);
    c.maxlistsize = size;
    buffer_new(c.out, size, zero);
    buffer_new(c.stored, size, fill);
    buffer_new(c.last, size, zero);
}

void core_free(ListCore& c)
{
    buffer_free(c.out);
    buffer_free(c.stored);
    buffer_free(c.last);
}

void core_resize(ListCore& c, t_atom_long newsize, const t_atom& fill)
{
    t_atom zero = along(0);
    // Each buffer is resized while maxlistsize still holds the old size, which buffer_resize needs
    // to know which slots to fill; it is updated last.
    buffer_resize(c.out, c.maxlistsize, newsize, zero);
    buffer_resize(c.stored, c.maxlistsize, newsize, fill);
    buffer_resize(c.last, c.maxlistsize, newsize, zero);
    c.maxlistsize = newsize;
}

void core_remember(ListCore& c, long argc, const t_atom* argv) { buffer_copy(c.last, c.maxlistsize, argc, argv); }

void core_clear(ListCore& c, const t_atom& fill, const t_atom& clearvalue)
{
    // Both buffers are refilled across the whole size, and each count becomes 1.
    buffer_setall(c.stored, c.maxlistsize, fill);
    buffer_setall(c.last, c.maxlistsize, clearvalue);
}

// --- output rules ---------------------------------------------------------------------

void out_atom(void* outlet, const t_atom& a)
{
    switch (a.a_type) {
    case A_LONG:
        outlet_int(outlet, a.a_w.w_long);
        break;
    case A_FLOAT:
        outlet_float(outlet, a.a_w.w_float);
        break;
    case A_SYM:
        outlet_anything(outlet, atom_getsym(&a), 0, nullptr);
        break;
    default:
        break;
    }
}

void out_numeric(void* outlet, long n, t_atom* atoms)
{
    // Unlike out_single_or_list, zero atoms still go out as an empty list.
    if (n == 1)
        out_atom(outlet, atoms[0]);
    else
        outlet_list(outlet, nullptr, n, atoms);
}

void out_single_or_list(void* outlet, long n, t_atom* atoms)
{
    if (n == 1)
        out_atom(outlet, atoms[0]);
    else if (n > 1)
        outlet_list(outlet, nullptr, n, atoms);
}

void out_message(void* outlet, long n, t_atom* atoms)
{
    // Two or more atoms led by a symbol go out as a message with that selector; a lone symbol goes
    // through out_atom as a selector with no arguments.
    if (n > 1 && atoms[0].a_type == A_SYM)
        outlet_anything(outlet, atom_getsym(&atoms[0]), n - 1, atoms + 1);
    else
        out_single_or_list(outlet, n, atoms);
}

} // namespace lw
