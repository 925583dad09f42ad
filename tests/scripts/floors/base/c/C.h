#pragma once
#include "base/a/A.h"
#include "base/d/D.h"
