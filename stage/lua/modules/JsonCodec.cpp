/*
 * Holds the rules for mapping Lua values to JSON and builds Lua values from JSON. For encoding, it
 * decides whether a table is an array or an object and reads the caller's options. For decoding,
 * LuaBuilder takes the parser's events in document order and assembles the result on the Lua
 * stack; the caller ends with Finish on success or Abandon on failure.
 */
#include "stage/lua/modules/JsonCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Stage::Lua::Json {
namespace {
// Only the addresses of these matter, as unique keys; their contents are never read.
char nullKey;
char arrayMetaKey;
char objectMetaKey;
}  // namespace

const void* NullKey() { return &nullKey; }
const void* ArrayMetaKey() { return &arrayMetaKey; }
const void* ObjectMetaKey() { return &objectMetaKey; }

// A null needs a value of its own, because storing nil in a table removes the field: [1, null, 3]
// keeps three slots.
void PushNull(lua_State* L) { lua_pushlightuserdata(L, &nullKey); }

bool IsNull(lua_State* L, int index) {
  return lua_type(L, index) == LUA_TLIGHTUSERDATA && lua_touserdata(L, index) == &nullKey;
}

Marked MarkOf(lua_State* L, int index) {
  if (!lua_getmetatable(L, index)) return Marked::None;
  lua_pushliteral(L, "__jsontype");
  lua_rawget(L, -2);
  Marked marked = Marked::None;
  if (lua_type(L, -1) == LUA_TSTRING) {
    const char* kind = lua_tostring(L, -1);
    if (!std::strcmp(kind, "array")) marked = Marked::Array;
    if (!std::strcmp(kind, "object")) marked = Marked::Object;
  }
  lua_pop(L, 2);
  return marked;
}

// A mark in the metatable decides first. Without one, {1, 2, x = 3} is an array and {x = 1} an
// object; an empty table follows the option. `index` must be absolute, since nil is pushed before
// lua_next uses it.
bool EncodesAsArray(lua_State* L, int index, bool emptyTableAsArray) {
  switch (MarkOf(L, index)) {
    case Marked::Array: return true;
    case Marked::Object: return false;
    case Marked::None: break;
  }
  if (lua_rawlen(L, index) > 0) return true;
  if (!emptyTableAsArray) return false;
  lua_pushnil(L);
  if (!lua_next(L, index)) return true;
  lua_pop(L, 2);
  return false;
}

EncodeOptions ReadEncodeOptions(lua_State* L, int index) {
  EncodeOptions options;
  if (lua_isnoneornil(L, index)) return options;
  luaL_checktype(L, index, LUA_TTABLE);
  // An absent option keeps its default. Others follow Lua's truth, so 0 turns a flag on.
  const auto flag = [&](const char* name, bool& out) {
    lua_getfield(L, index, name);
    if (!lua_isnil(L, -1)) out = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
  };
  flag("pretty", options.pretty);
  flag("sort_keys", options.sortKeys);
  flag("empty_table_as_array", options.emptyTableAsArray);
  lua_getfield(L, index, "max_depth");
  if (!lua_isnil(L, -1)) {
    const lua_Integer depth = luaL_checkinteger(L, -1);
    if (depth < 1) luaL_error(L, "max_depth must be at least 1");
    options.maxDepth = depth > 1000000 ? 1000000 : static_cast<int>(depth);
  }
  lua_pop(L, 1);
  return options;
}

LuaBuilder::LuaBuilder(lua_State* L) : L_(L), base_(lua_gettop(L)) {
  luaL_checkstack(L, 3, "decoding JSON");
  // Both metatables stay at fixed absolute positions under the result, where later pushes don't
  // move them.
  lua_rawgetp(L, LUA_REGISTRYINDEX, ArrayMetaKey());
  arrayMeta_ = lua_gettop(L);
  lua_rawgetp(L, LUA_REGISTRYINDEX, ObjectMetaKey());
  objectMeta_ = lua_gettop(L);
}

bool LuaBuilder::Store() {
  if (counts_.empty()) return true;
  // -1 marks an open object, with its key waiting under the value; a repeated key keeps the last
  // value. Otherwise this is the array's length so far, so [10, 20] fills slots 1 and 2.
  if (counts_.back() < 0)
    lua_rawset(L_, -3);
  else
    lua_rawseti(L_, -2, ++counts_.back());
  return true;
}

bool LuaBuilder::Null() {
  PushNull(L_);
  return Store();
}
bool LuaBuilder::Bool(bool b) {
  lua_pushboolean(L_, b ? 1 : 0);
  return Store();
}
bool LuaBuilder::Int(int i) { return Int64(i); }
bool LuaBuilder::Uint(unsigned u) { return Int64(u); }
bool LuaBuilder::Int64(std::int64_t i) {
  lua_pushinteger(L_, static_cast<lua_Integer>(i));
  return Store();
}
bool LuaBuilder::Uint64(std::uint64_t u) {
  // Past the largest Lua integer the number can only be a float.
  if (u <= static_cast<std::uint64_t>(INT64_MAX)) return Int64(static_cast<std::int64_t>(u));
  // 2^63 arrives here and becomes about 9.22e18.
  return Double(static_cast<double>(u));
}
bool LuaBuilder::Double(double d) {
  lua_pushnumber(L_, d);
  return Store();
}
bool LuaBuilder::String(const char* text, rapidjson::SizeType length, bool) {
  lua_pushlstring(L_, text, length);
  return Store();
}
bool LuaBuilder::Key(const char* text, rapidjson::SizeType length, bool) {
  lua_pushlstring(L_, text, length);
  return true;
}
bool LuaBuilder::StartObject() {
  // Room for the table, a key and a value. Returning false makes the parser stop.
  if (!lua_checkstack(L_, 3)) return false;
  lua_newtable(L_);
  counts_.push_back(-1);
  return true;
}
bool LuaBuilder::EndObject(rapidjson::SizeType) {
  lua_pushvalue(L_, objectMeta_);
  lua_setmetatable(L_, -2);
  // The finished table must leave counts_ before Store, which then puts it into its parent.
  counts_.pop_back();
  return Store();
}
bool LuaBuilder::StartArray() {
  if (!lua_checkstack(L_, 3)) return false;
  lua_newtable(L_);
  counts_.push_back(0);
  return true;
}
bool LuaBuilder::EndArray(rapidjson::SizeType) {
  lua_pushvalue(L_, arrayMeta_);
  lua_setmetatable(L_, -2);
  counts_.pop_back();
  return Store();
}

void LuaBuilder::Finish() {
  // The result moves down over the array metatable, leaving exactly one new value on the stack.
  lua_replace(L_, base_ + 1);
  lua_settop(L_, base_ + 1);
}

// Also drops tables left half built when parsing stopped.
void LuaBuilder::Abandon() { lua_settop(L_, base_); }

}  // namespace Stage::Lua::Json
