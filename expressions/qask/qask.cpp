// qask: the conditional expression of qchoose under a second name.
#include "conditional.h"

LW_EXT_MAIN { return cond::setup("qask"); }
