// Pieces shared by the oscillators, movers, counters and detectors: the
// scheduler's time, a regular beat whose due times never drift, and the
// three coordinates of the movers.
#pragma once

#include "lw.h"

#include <cmath>
#include <cstdint>

namespace pace {

inline double now()
{
    double t;
    clock_getftime(&t);
    return t;
}

// A regular beat: beat k falls at origin + k * span / parts, computed from
// where the beat began and never summed, so that hours of beats gather no
// rounding (and `parts` beats take exactly `span`). `count` is the beat the
// clock is armed for.
struct Beat {
    double origin = 0;
    double span = 0;
    double parts = 1;
    int64_t count = 0;

    double due(int64_t k) const { return origin + (double)k * span / parts; }
    // Beat `first` is the next one (0: at `at` itself).
    void begin(double at, double every, int64_t first, double divisions = 1)
    {
        origin = at;
        span = every;
        parts = divisions;
        count = first;
    }
    // Arms `c` for beat `count`; a time already past is due at once.
    void arm(t_clock* c) const
    {
        double wait = due(count) - now();
        clock_fdelay(c, wait > 0 ? wait : 0);
    }
    // From the beat that is running now to the next one, taking a new beat
    // length from here on when it changed.
    void next(t_clock* c, double every)
    {
        if (every != span || parts != 1)
            begin(due(count), every, 0);
        count++;
        arm(c);
    }
};

// --- three coordinates ----------------------------------------------------

// Up to three numbers: a number sets its coordinate, anything else 0 (or,
// where `keep`, leaves it); members past the third are not read. Returns
// which coordinates were given a number (bit k for coordinate k).
inline unsigned read3(double v[3], long argc, const t_atom* argv, bool keep = false)
{
    unsigned given = 0;
    for (int k = 0; k < 3; k++) {
        if (k < argc && lw::isnum(argv[k])) {
            v[k] = atom_getfloat(&argv[k]);
            given |= 1u << k;
        } else if (!keep)
            v[k] = 0;
    }
    return given;
}

// The three coordinates as a list of floats.
inline void out3(void* outlet, t_atom out[3], const double v[3])
{
    for (int k = 0; k < 3; k++)
        atom_setfloat(&out[k], v[k]);
    outlet_list(outlet, nullptr, 3, out);
}

} // namespace pace
