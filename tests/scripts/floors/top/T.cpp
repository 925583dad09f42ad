#include "top/T.h"
#include "T.h"
#include "outside/Library.h"
