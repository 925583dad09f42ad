#pragma once
// The game's scripts print into the log: on a phone standard output goes nowhere, while the
// log reaches the console, the log file and whoever subscribes.
#include "stage/lua/LuaApi.h"

namespace scriptExt {

// Replaces the state's global `print`: one Info line per call, the values as `tostring`
// writes them, separated by tabs as the standard print separates them.
void RoutePrintToLog(lua_State* L);

}  // namespace scriptExt
