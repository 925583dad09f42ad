#pragma once
// How the binding's C functions turn C++ failures into Lua errors.
#include <exception>
#include <string>

#include "stage/lua/ArgError.h"
#include "stage/lua/Handle.h"
#include "stage/lua/LuaApi.h"

namespace Stage::Lua {

// Runs `body` (which returns the number of results) and turns any C++ exception into a
// Lua error raised after every C++ object of the call is gone.
template <class Body>
int Guarded(lua_State* L, const char* what, Body&& body) {
  int results = -1;
  {
    std::string message;
    try {
      results = body();
    } catch (const ArgError& e) {
      message = std::string(what) + ": " + e.what();
    } catch (const std::exception& e) {
      message = std::string(what) + " failed: " + e.what();
    } catch (...) {
      message = std::string(what) + " failed";
    }
    if (results < 0) lua_pushlstring(L, message.data(), message.size());
  }
  if (results < 0) return lua_error(L);
  return results;
}

[[noreturn]] inline void RaiseDestroyed(lua_State* L, const Handle& h) {
  luaL_error(L, "attempt to use a destroyed %s", ClassName(h).c_str());
  std::terminate();  // not reached: luaL_error does not return
}

}  // namespace Stage::Lua
