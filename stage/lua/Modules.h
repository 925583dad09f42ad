#pragma once
// The built-in Lua modules: "rapidjson" (JSON over the project's JSON library), "lpeg"
// (Debian's library) and "pb" (protocol buffers over libprotobuf).
#include "stage/lua/LuaApi.h"

namespace Stage::Lua {

class State;

// rapidjson.encode(value [, {pretty = true}]) → text | nil, error
// rapidjson.decode(text) → value | nil, error
// rapidjson.null: JSON null. rapidjson.array([t]) / rapidjson.object([t]) mark a table as a
// JSON array or object (decode marks its results too), so empty ones keep their kind.
int OpenRapidJson(lua_State* L);

// pb.load(descriptorSetBytes) → true | false, error
// pb.encode(messageName, table) → bytes | nil, error
// pb.decode(messageName, bytes) → table | nil, error
// pb.type(messageName) → the full name when the type is loaded, else nil
int OpenPb(lua_State* L);

int OpenLpeg(lua_State* L);

// Registers the three by name, in this order: "rapidjson", "lpeg", "pb".
void RegisterBuiltinModules(State& state);

}  // namespace Stage::Lua
