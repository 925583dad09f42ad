#pragma once
// One Lua host for all inputs of a fuzz run: the built-in modules loaded and a check
// function defined once, then called on each input. The check raises (and the run aborts)
// only where a module broke its own rules; a refused input is an ordinary Lua error.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "stage/log/Log.h"
#include "stage/lua/Modules.h"
#include "stage/lua/State.h"

namespace FuzzLua {

class Host {
 public:
  // `setup` defines the global function `Check(bytes)`; it sees `data` as the global `fixture`.
  explicit Host(std::string_view setup, const std::string& data = {}) {
    Stage::Log::SetEchoToStandardError(false);
    Stage::Lua::RegisterBuiltinModules(lua_);
    lua_.SetGlobal("fixture", data);
    if (!lua_.Run(setup, "fuzz setup")) {
      std::fprintf(stderr, "fuzz setup failed: %s\n", lua_.lastError().c_str());
      std::abort();
    }
  }
  void Check(const std::uint8_t* data, std::size_t size) {
    lua_State* L = lua_.L();
    lua_getglobal(L, "Check");
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
    if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
      std::fprintf(stderr, "broken rule: %s\n", lua_tostring(L, -1));
      std::abort();
    }
    lua_settop(L, 0);
  }

 private:
  Stage::Lua::State lua_;
};

}  // namespace FuzzLua
