#pragma once
// The built-in Lua modules: "rapidjson" (JSON over RapidJSON), "lpeg" (Debian's library)
// with its companion "re", and "pb" (protocol buffers).
#include "stage/lua/LuaApi.h"

namespace Stage::Lua {

class State;

// rapidjson.encode(value [, options]) → text (raises on a value JSON cannot hold)
// rapidjson.decode(text) → value | nil, message; load(file), dump(value, file [, options])
// rapidjson.null; array([t]) / object([t]) mark a table through __jsontype in its metatable
// (decode marks its results too); isarray, isobject; Document, SchemaDocument, SchemaValidator.
int OpenRapidJson(lua_State* L);

// pb: load(bytes) → true | false, offset; loadfile, clear; encode(type, t[, buffer]),
// decode(type, bytes[, t]), pack, unpack (raise on bad input, with the offset); types, type,
// fields, field, enum, defaults, typefmt, tohex; option, hook, encode_hook, state. Its
// companions pb.io, pb.buffer, pb.slice and pb.conv are registered beside it.
int OpenPb(lua_State* L);

int OpenLpeg(lua_State* L);
// re: lpeg's companion, from its source embedded at build time.
int OpenRe(lua_State* L);

// Registers them by name, in this order: "rapidjson", "lpeg", "pb", then "re" and the
// companions of "pb".
void RegisterBuiltinModules(State& state);

}  // namespace Stage::Lua
