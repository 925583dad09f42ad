#pragma once
// The metamethods of handles and class tables, and the closures of bound members.
#include "stage/lua/LuaApi.h"

namespace Stage::Lua {

// upvalues: thunk, declaring class, member name
int MethodCall(lua_State* L);
// A method of the reflection registry: no arguments, no result.
int ReflectedMethodCall(lua_State* L);
// A method of the reflection registry with parameters or a result.
int TypedMethodCall(lua_State* L);
// upvalues: thunk, name
int FunctionCall(lua_State* L);
// A class function of the registry (upvalues: the MethodInfo, the qualified name).
int TypedFunctionCall(lua_State* L);

// Handles; upvalue: the members table
int Index(lua_State* L);
int NewIndex(lua_State* L);
int Collect(lua_State* L);
int Equal(lua_State* L);
int HandleToString(lua_State* L);

// Class tables; upvalue: the static properties
int ClassIndex(lua_State* L);
int ClassNewIndex(lua_State* L);
// Class(...) is Class.New(...).
int ClassCall(lua_State* L);

}  // namespace Stage::Lua
