// The host API that every Listwerk external is written against.
// The stand-in host library (liblwmax) implements it; externals link to it and
// to nothing else.
#pragma once

#include <cstddef>
#include <cstdint>

#define LW_API extern "C" __attribute__((visibility("default")))
#define LW_EXT_MAIN __attribute__((visibility("default"))) int main(void)

typedef int32_t t_atom_long;
typedef float t_atom_float;
typedef int32_t t_max_err;
typedef size_t t_ptr_size;
typedef uint32_t t_fourcc;
typedef void* t_filehandle;

enum : t_max_err { MAX_ERR_NONE = 0, MAX_ERR_GENERIC = -1 };

// Atom type tags. The first three are fixed by the data files and the objects.
enum e_atomtype : int16_t {
    A_NOTHING = 0,
    A_LONG = 1,
    A_FLOAT = 2,
    A_SYM = 3,
    A_OBJ = 4,
    A_DEFLONG = 5,
    A_DEFFLOAT = 6,
    A_DEFSYM = 7,
    A_GIMME = 8,
    A_CANT = 9,
};

struct t_symbol;
struct t_class;
struct t_hostinfo;

// 6 bytes, no gap: a 16-bit tag and a 4-byte value. A symbol is held as a
// 32-bit handle into the host's symbol table; use the accessors.
#pragma pack(push, 2)
struct t_atom {
    int16_t a_type;
    union {
        t_atom_long w_long;
        float w_float;
        uint32_t w_sym;
    } a_w;
};
#pragma pack(pop)
static_assert(sizeof(t_atom) == 6, "an atom is 6 bytes");
static_assert(alignof(t_atom) == 2, "atoms pack with no gap");

// Every object the host hands out (boxes, proxies, clocks, queue elements,
// attributes) starts with this header.
struct t_object {
    t_class* o_class;
    t_hostinfo* o_info;
};

struct t_symbol {
    const char* s_name;
    t_object* s_thing;
    uint32_t s_handle;
};

typedef void (*method)();
typedef void* t_outlet;
typedef void t_clock;
typedef void t_qelem;
typedef void* t_proxy;

#define calcoffset(type, field) ((long)offsetof(type, field))

enum { ASSIST_INLET = 1, ASSIST_OUTLET = 2 };

// Symbols
LW_API t_symbol* gensym(const char* text);
LW_API t_symbol* lw_symbol_from_handle(uint32_t handle);

// Atoms
inline int16_t atom_gettype(const t_atom* a) { return a->a_type; }
inline t_atom_long atom_getlong(const t_atom* a)
{
    if (a->a_type == A_LONG)
        return a->a_w.w_long;
    if (a->a_type == A_FLOAT) {
        float f = a->a_w.w_float;
        // truncation toward zero, saturated so that it is always defined
        if (!(f == f))
            return 0;
        if (f >= 2147483648.0f)
            return INT32_MAX;
        if (f <= -2147483648.0f)
            return INT32_MIN;
        return (t_atom_long)f;
    }
    return 0;
}
inline double atom_getfloat(const t_atom* a)
{
    if (a->a_type == A_FLOAT)
        return a->a_w.w_float;
    if (a->a_type == A_LONG)
        return (double)a->a_w.w_long;
    return 0.0;
}
inline t_symbol* atom_getsym(const t_atom* a)
{
    return lw_symbol_from_handle(a->a_type == A_SYM ? a->a_w.w_sym : 0);
}
inline void atom_setlong(t_atom* a, t_atom_long v)
{
    a->a_type = A_LONG;
    a->a_w.w_long = v;
}
inline void atom_setfloat(t_atom* a, double v)
{
    a->a_type = A_FLOAT;
    a->a_w.w_float = (float)v;
}
inline void atom_setsym(t_atom* a, t_symbol* s)
{
    a->a_type = A_SYM;
    a->a_w.w_sym = s->s_handle;
}
// Same tag and same 4-byte value.
inline bool atom_identical(const t_atom* a, const t_atom* b)
{
    return a->a_type == b->a_type && a->a_w.w_long == b->a_w.w_long;
}

// Classes
LW_API t_class* class_new(const char* name, method newroutine, method freeroutine, long size,
                          method menufun, short type, ...);
LW_API t_max_err class_addmethod(t_class* c, method m, const char* name, ...);
LW_API t_max_err class_register(t_symbol* name_space, t_class* c);
LW_API t_max_err class_alias(t_class* c, t_symbol* alias);
LW_API void finder_addclass(const char* category, const char* classname);
LW_API t_symbol* class_nameget(t_class* c);

// Attributes
LW_API t_object* attr_offset_new(const char* name, t_symbol* type, long flags, method getter,
                                 method setter, long offset);
LW_API t_max_err class_addattr(t_class* c, t_object* attr);
LW_API t_object* class_attr_get(t_class* c, t_symbol* name);
LW_API t_max_err class_attr_addattr_parse(t_class* c, const char* attrname, const char* attrname2,
                                          t_symbol* type, long flags, const char* text);
LW_API void* object_method(void* x, t_symbol* selector, ...);

// Instances, inlets and outlets
LW_API void* object_alloc(t_class* c);
LW_API void freeobject(t_object* x);
LW_API void* proxy_new(void* x, t_atom_long id, t_atom_long* stuffloc);
LW_API t_atom_long proxy_getinlet(t_object* x);
LW_API void* intin(void* x, short n);
LW_API void* outlet_new(void* x, const char* type);
LW_API void* intout(void* x);
LW_API void* bangout(void* x);
LW_API void* outlet_bang(void* o);
LW_API void* outlet_int(void* o, t_atom_long n);
LW_API void* outlet_float(void* o, double f);
LW_API void* outlet_list(void* o, t_symbol* s, long argc, t_atom* argv);
LW_API void* outlet_anything(void* o, t_symbol* s, long argc, t_atom* argv);
LW_API void stdinletinfo(t_object* x, void* b, long index, char* t);

// Memory
LW_API char* sysmem_newptr(t_ptr_size size);
LW_API char* sysmem_newptrclear(t_ptr_size size);
LW_API char* sysmem_resizeptr(void* ptr, t_ptr_size newsize);
LW_API void sysmem_freeptr(void* ptr);
LW_API char** sysmem_newhandle(t_ptr_size size);
LW_API t_max_err sysmem_resizehandle(char** h, t_ptr_size newsize);
LW_API t_ptr_size sysmem_handlesize(char** h);
LW_API void sysmem_freehandle(char** h);

// Max window and alerts
LW_API void object_post(t_object* x, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
LW_API void ouchstring(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Scheduler (logical milliseconds)
LW_API t_clock* clock_new(void* obj, method fn);
LW_API void clock_delay(t_clock* c, t_atom_long ms);
LW_API void clock_fdelay(t_clock* c, double ms);
LW_API void clock_set(t_clock* c, t_atom_long when);
LW_API void clock_unset(t_clock* c);
LW_API t_atom_long gettime(void);
LW_API void clock_getftime(double* time);
LW_API t_atom_long lockout_set(t_atom_long state);
LW_API t_qelem* qelem_new(void* obj, method fn);
LW_API void qelem_set(t_qelem* q);
LW_API void qelem_unset(t_qelem* q);
LW_API void qelem_free(t_qelem* q);
LW_API void defer_low(void* obj, method fn, t_symbol* s, long argc, t_atom* argv);
LW_API void critical_enter(void* region);
LW_API void critical_exit(void* region);

// Expression evaluator
LW_API void* expr_new(long argc, t_atom* argv, t_atom* types);
LW_API short expr_eval(void* expr, long argc, t_atom* argv, t_atom* result);

// Files and dialogs. A path identifier names a folder; every call answers 0 on
// success and the system's error code on failure (a dialog: non-zero on cancel).
// Names handed back by dialogs and locatefile_extended are at most
// MAX_FILENAME_CHARS long with their terminating zero.
enum { MAX_FILENAME_CHARS = 256 };
LW_API short defvolume(void);
LW_API short open_dialog(char* name, short* volptr, t_fourcc* typeptr, t_fourcc* types, short ntypes);
LW_API short saveas_dialog(char* filename, short* path, short* binptr);
LW_API short saveasdialog_extended(char* name, short* vol, t_fourcc* type, t_fourcc* typelist,
                                   short numtypes);
LW_API short locatefile_extended(char* name, short* outvol, t_fourcc* outtype,
                                 const t_fourcc* filetypelist, short numtypes);
LW_API short path_opensysfile(const char* name, short path, t_filehandle* ref, short perm);
LW_API short path_createsysfile(const char* name, short path, t_fourcc type, t_filehandle* ref);
LW_API t_max_err sysfile_geteof(t_filehandle f, t_ptr_size* logeof);
LW_API t_max_err sysfile_read(t_filehandle f, t_ptr_size* count, void* bufptr);
LW_API t_max_err sysfile_write(t_filehandle f, t_ptr_size* count, const void* bufptr);
LW_API t_max_err sysfile_close(t_filehandle f);

#define FOUR_CHAR_CODE(x) ((t_fourcc)(x))
enum { READ_PERM = 1, WRITE_PERM = 2, READ_WRITE_PERM = 3 };
// The raw data files of the storage objects, extension ".mxb".
constexpr t_fourcc TYPE_MAXB = ((t_fourcc)'m' << 24) | ((t_fourcc)'a' << 16) | ((t_fourcc)'x' << 8) | 'b';
