// A million members through qreject against a hundred thousand keys: the
// members that match no key, in order; nothing allocated per message.
#include "longlists.h"

TEST(Qreject, MillionMembers) { longlists::expect_filtered("qreject", false); }
