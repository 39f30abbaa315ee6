// qask: the conditional expression of qchoose under a second name.
#include "conditional.h"

LW_EXT_MAIN
{
    return conditional::setup("qask", "Evaluates a conditional expression, condition ? value : value, over the numbers at "
                               "its inlets (as qchoose).");
}
