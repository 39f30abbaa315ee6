// qchoose: a conditional expression, condition ? value : value.
#include "conditional.h"

LW_EXT_MAIN { return cond::setup("qchoose"); }
