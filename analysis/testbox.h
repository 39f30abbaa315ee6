// For the analysis objects' test programs: a box made through the host, with
// every outlet's messages handed to the test's recorder.
#pragma once

#include "lwhost.h"
#include "package.h"

#include <gtest/gtest.h>

#include <vector>

namespace testbox {

inline t_object* make(const char* cls, std::vector<t_atom> args, lw_outlet_fn record)
{
    static bool loaded = false;
    if (!loaded) {
        lwtest::add_package();
        lw_set_text_handler([](lw_event, const char*) {});
        lw_observe_new_outlets(true);
        loaded = true;
    }
    lw_set_outlet_handler(record);
    const char* why = nullptr;
    t_object* x = lw_box_new(cls, (long)args.size(), args.data(), &why);
    EXPECT_NE(x, nullptr) << (why ? why : "");
    return x;
}

} // namespace testbox
