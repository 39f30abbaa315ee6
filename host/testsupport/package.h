// Test programs find the externals in the build's package folder.
#pragma once

#include "lwhost.h"

namespace lwtest {
inline void add_package()
{
    static bool done = false;
    if (!done)
        lw_add_search_path(LW_PACKAGE_DIR);
    done = true;
}
} // namespace lwtest
