// The "re" module: lpeg's regex-like front end, run from the copy of its source embedded
// at build time.
#include <cstddef>

#include "stage/lua/Modules.h"

extern const unsigned char kReModuleSource[];
extern const std::size_t kReModuleSource_size;

namespace Stage::Lua {

int OpenRe(lua_State* L) {
  const char* source = reinterpret_cast<const char*>(kReModuleSource);
  if (luaL_loadbuffer(L, source, kReModuleSource_size, "=re") != LUA_OK) return lua_error(L);
  lua_pushstring(L, "re");
  lua_call(L, 1, 1);
  return 1;
}

}  // namespace Stage::Lua
