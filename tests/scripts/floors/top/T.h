#pragma once
#include "base/c/C.h"
