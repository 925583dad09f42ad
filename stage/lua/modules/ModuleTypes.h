#pragma once
// Userdata types of the native modules: a C++ value living in a full userdata, with a
// metatable of methods, destroyed by the collector.
#include <new>

#include "stage/lua/LuaApi.h"

namespace Stage::Lua {

template <class Box>
int CollectBox(lua_State* L) {
  static_cast<Box*>(lua_touserdata(L, 1))->~Box();
  return 0;
}

// A default-made Box in a new userdata (on top of the stack) of the registered type `name`.
template <class Box>
Box& NewBox(lua_State* L, const char* name, int userValues = 0) {
  Box* box = new (lua_newuserdatauv(L, sizeof(Box), userValues)) Box();
  luaL_setmetatable(L, name);
  return *box;
}

struct ExtraMetamethods {
  lua_CFunction len = nullptr;
  lua_CFunction toString = nullptr;
};

// Registers the type `name` once: __gc destroys the Box, __index holds the methods.
template <class Box>
void DefineBoxType(lua_State* L, const char* name, const luaL_Reg* methods, ExtraMetamethods extra = {}) {
  if (!luaL_newmetatable(L, name)) {
    lua_pop(L, 1);
    return;
  }
  lua_pushcfunction(L, CollectBox<Box>);
  lua_setfield(L, -2, "__gc");
  if (extra.len) {
    lua_pushcfunction(L, extra.len);
    lua_setfield(L, -2, "__len");
  }
  if (extra.toString) {
    lua_pushcfunction(L, extra.toString);
    lua_setfield(L, -2, "__tostring");
  }
  lua_newtable(L);
  luaL_setfuncs(L, methods, 0);
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
}

}  // namespace Stage::Lua
