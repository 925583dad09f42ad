/*
 * Registers each built-in module's opener by name through State::Preload, with lpeg's C-linkage
 * entry point wrapped in a Stage::Lua function so that it is listed like the rest.
 */
#include "stage/lua/Modules.h"

#include "stage/lua/State.h"
#include "stage/lua/modules/PbState.h"

extern "C" int luaopen_lpeg(lua_State* L);

namespace Stage::Lua {

int OpenLpeg(lua_State* L) { return luaopen_lpeg(L); }

void RegisterBuiltinModules(State& state) {
  state.Preload("rapidjson", OpenRapidJson);
  state.Preload("lpeg", OpenLpeg);
  state.Preload("pb", OpenPb);
  state.Preload("re", OpenRe);
  state.Preload("pb.io", Pb::OpenPbIo);
  state.Preload("pb.buffer", Pb::OpenPbBuffer);
  state.Preload("pb.slice", Pb::OpenPbSlice);
  state.Preload("pb.conv", Pb::OpenPbConv);
}

}  // namespace Stage::Lua
