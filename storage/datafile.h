// What the two file-backed stores share: reading numbers into bytes and
// integers without undefined conversions, and the steps of saving and loading
// a raw data file through the host, with the lines and alerts they report.
#pragma once

#include "lw.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace datafile {

// Truncation toward zero, saturated (NaN gives 0).
inline int64_t trunc64(double f)
{
    if (!(f == f))
        return 0;
    if (f >= 9223372036854775807.0)
        return INT64_MAX;
    if (f <= -9223372036854775808.0)
        return INT64_MIN;
    return (int64_t)f;
}
inline t_atom_long trunc32(double f)
{
    int64_t v = trunc64(f);
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (t_atom_long)v;
}
// The low 8 bits of a whole number, or of a float truncated toward zero.
inline uint8_t low8(int64_t v) { return (uint8_t)((uint64_t)v & 0xFF); }
inline uint8_t low8(double f) { return low8(trunc64(f)); }

inline void copy_name(char* dst, const char* src) { std::snprintf(dst, MAX_FILENAME_CHARS, "%s", src); }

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
