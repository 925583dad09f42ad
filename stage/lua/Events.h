#pragma once
// Event members as scripts see them: obj.changed:Add(fn), :Remove(fn or token), :RemoveAll().
#include "stage/lua/Handle.h"
#include "stage/lua/LuaApi.h"

namespace Stage::Lua {

struct Accessor;

// Pushes the event `accessor` names on `target`.
void PushEvent(lua_State* L, const Handle& target, const Accessor& accessor);

}  // namespace Stage::Lua
