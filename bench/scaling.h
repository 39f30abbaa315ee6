// The scaling part of the benchmark: time per message against list length for
// every external built, and a patch of many boxes.
#pragma once

#include <string>

namespace scaling {

// The table over the classes in PACKAGE/externals (only those named in the
// comma-separated `only`, when given); markdown prints it as a table for the
// README.
int run(const std::string& package, const std::string& only, bool markdown);
// 25,000, 50,000 and 100,000 boxes made, connected, sent one message each and
// freed.
int run_patch();

} // namespace scaling
