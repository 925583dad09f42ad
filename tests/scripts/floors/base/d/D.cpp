/*
 * Defines D, which takes no input and returns zero.
 */
#include "base/c/C.h"

int D() { return 0; }
