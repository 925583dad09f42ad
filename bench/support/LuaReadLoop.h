#pragma once
// Field reads from Lua: each iteration calls the global `function(target, reads)`, a script
// loop reading one field of the global `target` `reads` times.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/BenchResults.h"
#include "stage/lua/LuaApi.h"

namespace BenchSupport {

// A failed call (a misspelt field, a nil in the sum) or a result that is not a number fails
// the run instead of timing the error path.
inline void LuaReadLoop(benchmark::State& state, lua_State* L, const char* function, const char* target, int reads) {
  lua_getglobal(L, function);
  lua_getglobal(L, target);
  const int fn = lua_gettop(L) - 1;
  for (auto _ : state) {
    lua_pushvalue(L, fn);
    lua_pushvalue(L, fn + 1);
    lua_pushinteger(L, reads);
    const int status = lua_pcall(L, 2, 1, 0);
    if (status != LUA_OK || !lua_isnumber(L, -1)) {
      const char* message = lua_tostring(L, -1);
      WorkDone(state, false,
               std::string(function) + "(" + target + "): " +
                   (status != LUA_OK ? (message ? message : "an error") : std::string("did not answer a number")));
      lua_pop(L, 1);
      break;
    }
    benchmark::DoNotOptimize(lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
  lua_settop(L, fn - 1);
  state.SetItemsProcessed(state.iterations() * reads);
}

}  // namespace BenchSupport
