#pragma once
// Field reads from Lua: each iteration calls the global `function(target, reads)`, a script
// loop reading one field of the global `target` `reads` times.
#include <benchmark/benchmark.h>

#include "stage/lua/LuaApi.h"

namespace BenchSupport {

inline void LuaReadLoop(benchmark::State& state, lua_State* L, const char* function, const char* target, int reads) {
  lua_getglobal(L, function);
  lua_getglobal(L, target);
  const int fn = lua_gettop(L) - 1;
  for (auto _ : state) {
    lua_pushvalue(L, fn);
    lua_pushvalue(L, fn + 1);
    lua_pushinteger(L, reads);
    lua_pcall(L, 2, 1, 0);
    benchmark::DoNotOptimize(lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
  lua_settop(L, fn - 1);
  state.SetItemsProcessed(state.iterations() * reads);
}

}  // namespace BenchSupport
