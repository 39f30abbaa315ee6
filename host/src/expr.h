// The host's expression evaluator (expr_new / expr_eval): host-internal side.
#pragma once

#include "maxapi.h"

#include <string>

// The pseudo-class in the header of every expression object; its destroy
// routine lets freeobject release an expression like any host object.
t_class* lw_expr_class();

// Releases an expression made by expr_new; anything else (or null) is left
// alone.
void lw_expr_destroy(t_object* x);

// Why the last expr_new refused its text ("no operand after \"+\""); empty
// after one that succeeded.
const std::string& lw_expr_why();
