#pragma once
// Values (the reflection registry's dynamic values) to and from Lua.
#include <string>

#include "stage/lua/LuaApi.h"
#include "stage/reflect/Value.h"
#include "stage/reflect/ValueType.h"

namespace Stage::Lua {

// Null → nil, lists → sequences, maps → tables with string keys, references → handles.
void PushValue(lua_State* L, const Value& value);

// Whether the table at `index` is a list: its keys are exactly 1..n, n > 0.
[[nodiscard]] bool IsSequence(lua_State* L, int index);

// Reads the Lua value at `index`. `type` (may be null) tells whether an empty table is a
// list or a record and whether a handle is an object reference or an asset. Returns an
// error text, empty on success.
[[nodiscard]] std::string ReadValue(lua_State* L, int index, const ValueType* type, Value& out);

}  // namespace Stage::Lua
