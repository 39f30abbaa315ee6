// qchoose: a conditional expression, condition ? value : value.
#include "conditional.h"

LW_EXT_MAIN
{
    return conditional::setup("qchoose", "Evaluates a conditional expression, condition ? value : value, over the numbers "
                                  "at its inlets.");
}
