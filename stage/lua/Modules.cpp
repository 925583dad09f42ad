#include "stage/lua/Modules.h"

#include "stage/lua/State.h"

extern "C" int luaopen_lpeg(lua_State* L);

namespace Stage::Lua {

int OpenLpeg(lua_State* L) { return luaopen_lpeg(L); }

void RegisterBuiltinModules(State& state) {
  state.Preload("rapidjson", OpenRapidJson);
  state.Preload("lpeg", OpenLpeg);
  state.Preload("pb", OpenPb);
  state.Preload("re", OpenRe);
}

}  // namespace Stage::Lua
