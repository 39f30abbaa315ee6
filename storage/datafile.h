// What the two file-backed stores share: reading numbers into bytes and
// integers without undefined conversions, and the steps of saving and loading
// a raw data file through the host, with the lines and alerts they report.
#pragma once

#include "object.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace datafile {

// Truncation toward zero to 64 bits, saturated (NaN gives 0): the frame's rule.
inline int64_t trunc64(double f) { return lw::trunc_to<int64_t>(f); }
// The low 8 bits of a whole number, or of a float truncated toward zero.
inline uint8_t low8(int64_t v) { return (uint8_t)((uint64_t)v & 0xFF); }
inline uint8_t low8(double f) { return low8(trunc64(f)); }

inline void copy_name(char* dst, const char* src) { std::snprintf(dst, MAX_FILENAME_CHARS, "%s", src); }

// The arguments of "write": of the first two, an int is how much to write and
// a symbol the file's name.
inline void write_args(long argc, const t_atom* argv, int64_t* count, t_symbol** name)
{
    for (long i = 0; i < argc && i < 2; i++) {
        if (argv[i].a_type == A_LONG)
            *count = argv[i].a_w.w_long;
        else if (argv[i].a_type == A_SYM)
            *name = atom_getsym(&argv[i]);
    }
}

// Looks for NAME where the host keeps files; alerts when it is nowhere.
inline bool locate(char* name, short* path)
{
    t_fourcc types = TYPE_MAXB, type = 0;
    short vol = 0;
    if (locatefile_extended(name, &vol, &type, &types, 1) != 0) {
        ouchstring("Couldn't find %s. Please locate the file, or an alternate.", name);
        return false;
    }
    *path = vol;
    return true;
}

// The open dialog; false when cancelled.
inline bool ask_open(char* name, short* path)
{
    t_fourcc types = TYPE_MAXB, type = 0;
    short vol = 0;
    if (open_dialog(name, &vol, &type, &types, 1) != 0)
        return false;
    *path = vol;
    return true;
}

// Opens a file for reading; alerts when it cannot be opened.
inline bool open_read(const char* name, short path, t_filehandle* f)
{
    if (path_opensysfile(name, path, f, READ_PERM) == 0)
        return true;
    ouchstring("Error Opening %s", name);
    return false;
}

// The length of an open file in bytes; 0 when the host cannot tell.
inline t_ptr_size length(t_filehandle f)
{
    t_ptr_size eof = 0;
    if (sysfile_geteof(f, &eof) != 0)
        eof = 0;
    return eof;
}

// "read" and "write", declared alike for both stores (deferred to the main
// thread by the object's handlers).
template <class C, class F>
void declare_files(C& c, F read, F write)
{
    c.message("read", read, "Loads the contents from the data file named, or from the one chosen in the open dialog "
                            "when no name is given.", lw::at_every_inlet);
    c.message("write", write, "Saves the contents (only as much as an int argument says, when one is given) to the "
                              "file named, or to the one chosen in the save dialog.", lw::at_every_inlet);
}

enum class Saved { NotCreated, Closed, NotClosed };

// Creates NAME in PATH and writes *count bytes; *count becomes the number
// actually written. Posts "CLS: writing NAME" and every failure.
inline Saved save(const char* cls, const char* name, short path, const void* bytes, t_ptr_size* count)
{
    t_filehandle f = nullptr;
    short err = path_createsysfile(name, path, TYPE_MAXB, &f);
    if (err) {
        *count = 0;
        object_post(nullptr, "Could not create %s! error#  %ld", name, (long)err);
        return Saved::NotCreated;
    }
    object_post(nullptr, "%s: writing %s", cls, name);
    t_max_err werr = sysfile_write(f, count, bytes);
    if (werr)
        object_post(nullptr, "Could not write to %s! error#  %ld", name, (long)werr);
    t_max_err cerr = sysfile_close(f);
    if (cerr) {
        object_post(nullptr, "Could not close %s! error#  %ld", name, (long)cerr);
        return Saved::NotClosed;
    }
    return Saved::Closed;
}

} // namespace datafile
