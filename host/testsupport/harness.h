// What the externals' test programs share: the externals found in the build's
// package folder, every outlet's output handed to one handler, boxes made and
// messages sent with their atoms written in place.
#pragma once

#include "lwhost.h"
#include "maxapi.h"
#include "package.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace lwtest {

// From now on every outlet's output, connected or not, goes to `handler`.
inline void observe(lw_outlet_fn handler)
{
    add_package();
    lw_set_outlet_handler(handler);
    lw_observe_new_outlets(true);
}

// A box of class `cls`; a failure to make it fails the test.
inline t_object* make(const char* cls, std::vector<t_atom> args = {})
{
    add_package();
    const char* why = nullptr;
    t_object* x = lw_box_new(cls, (long)args.size(), args.data(), &why);
    EXPECT_NE(x, nullptr) << cls << ": " << (why ? why : "");
    return x;
}

// A whole number as an int atom, any other as a float.
inline t_atom num(double v)
{
    t_atom a;
    if (v == std::floor(v) && v >= -2147483648.0 && v <= 2147483647.0)
        atom_setlong(&a, (t_atom_long)v);
    else
        atom_setfloat(&a, v);
    return a;
}

inline void send(t_object* x, long inlet, const char* sel, std::vector<t_atom> args = {})
{
    lw_send(x, inlet, gensym(sel), (long)args.size(), args.data());
}

} // namespace lwtest
