#pragma once

namespace LuaBridge {

// Makes LuaBridge.LuaUtility known to the scripts, every member under its own name. Once per
// process, before the Lua state is made; later calls do nothing.
void BindLuaUtility();

}  // namespace LuaBridge
