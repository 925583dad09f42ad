#pragma once
#include "base/b/B.h"
