// A million members through qallow against a hundred thousand keys: the
// members that match a key, in order; nothing allocated per message.
#include "longlists.h"

TEST(Qallow, MillionMembers) { longlists::expect_filtered("qallow", true); }
