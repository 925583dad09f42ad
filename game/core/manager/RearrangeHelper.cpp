#include "game/core/manager/RearrangeHelper.h"
