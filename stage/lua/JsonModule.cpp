// The "rapidjson" module: JSON text to Lua values and back, over nlohmann-json.
#include <cmath>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include "stage/lua/LuaValue.h"
#include "stage/lua/Modules.h"

namespace Stage::Lua {
namespace {

using Json = nlohmann::json;

// Levels count from 0 at the outermost value. Encoding checks only tables, so 501 nested tables
// pass and the next fails; PushJson checks scalars as well.
constexpr int kMaxDepth = 500;
char kNull;        // rapidjson.null is a light userdata of this address
char kArrayMeta;   // registry keys of the marking metatables
char kObjectMeta;

enum class Marked { None, Array, Object };

void PushNull(lua_State* L) { lua_pushlightuserdata(L, &kNull); }
bool IsNull(lua_State* L, int i) { return lua_type(L, i) == LUA_TLIGHTUSERDATA && lua_touserdata(L, i) == &kNull; }

// The marking of a table: our metatables, or any metatable with __jsontype.
Marked MarkOf(lua_State* L, int index) {
  if (!lua_getmetatable(L, index)) return Marked::None;
  lua_pushstring(L, "__jsontype");
  // A raw read, so an __index on the metatable's own metatable is not run.
  lua_rawget(L, -2);
  Marked marked = Marked::None;
  if (const char* kind = lua_tostring(L, -1)) {
    if (!std::strcmp(kind, "array")) marked = Marked::Array;
    if (!std::strcmp(kind, "object")) marked = Marked::Object;
  }
  lua_pop(L, 2);
  return marked;
}

// index has to be absolute, because the metatable is pushed before it is used. Any metatable the
// table had is replaced.
void Mark(lua_State* L, int index, const void* meta) {
  lua_rawgetp(L, LUA_REGISTRYINDEX, meta);
  lua_setmetatable(L, index);
}

// Fills out and returns an empty string, or returns the error with the path of the offending
// value. Both outcomes leave the stack at the height it had, which the loops in EncodeTable depend
// on.
std::string Encode(lua_State* L, int index, Json& out, int depth, const std::string& path);

std::string EncodeTable(lua_State* L, int index, Json& out, int depth, const std::string& path) {
  if (depth > kMaxDepth) return "nested too deeply (a cycle?) at " + (path.empty() ? "/" : path);
  if (!lua_checkstack(L, 6)) return "nested too deeply at " + path;
  const Marked marked = MarkOf(L, index);
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, index));
  const bool sequence = IsSequence(L, index);
  // A mark wins over the table's shape: {10, 20} marked as object is written as {"1":10,"2":20}.
  // On the array path only 1 to n is written, so other keys of a marked table are left out, and a
  // hole within that range becomes null.
  if (marked == Marked::Array || (marked == Marked::None && sequence)) {
    out = Json::array();
    for (lua_Integer i = 1; i <= n; ++i) {
      lua_rawgeti(L, index, i);
      Json element;
      // Paths count from 0, so t[3] under /items is reported as /items/2.
      std::string error = Encode(L, lua_gettop(L), element, depth + 1, path + "/" + std::to_string(i - 1));
      lua_pop(L, 1);
      if (!error.empty()) return error;
      out.push_back(std::move(element));
    }
    return {};
  }
  out = Json::object();
  lua_pushnil(L);
  while (lua_next(L, index)) {
    std::string key;
    // The type is tested first because lua_tolstring would turn a number key into a string in
    // place and confuse lua_next.
    if (lua_type(L, -2) == LUA_TSTRING) {
      std::size_t size = 0;
      const char* text = lua_tolstring(L, -2, &size);
      key.assign(text, size);
    } else if (lua_isinteger(L, -2)) {
      // JSON keys are strings, so 7 is written as "7"; a float key such as 1.5 falls through to
      // the error.
      key = std::to_string(lua_tointeger(L, -2));
    } else {
      const std::string kind = luaL_typename(L, -2);
      lua_pop(L, 2);
      return "a " + kind + " key cannot be encoded at " + (path.empty() ? "/" : path);
    }
    Json member;
    std::string error = Encode(L, lua_gettop(L), member, depth + 1, path + "/" + key);
    // Drops the value but keeps the key, which lua_next needs to find the following pair.
    lua_pop(L, 1);
    if (!error.empty()) {
      lua_pop(L, 1);
      return error;
    }
    out[key] = std::move(member);
  }
  return {};
}

std::string Encode(lua_State* L, int index, Json& out, int depth, const std::string& path) {
  switch (lua_type(L, index)) {
    case LUA_TNIL:
      out = nullptr;
      return {};
    case LUA_TBOOLEAN:
      out = lua_toboolean(L, index) != 0;
      return {};
    case LUA_TNUMBER:
      if (lua_isinteger(L, index)) {
        out = static_cast<std::int64_t>(lua_tointeger(L, index));
      } else {
        const double d = lua_tonumber(L, index);
        // JSON has no spelling for NaN or infinity.
        if (!std::isfinite(d)) return "a number that is not finite cannot be encoded at " + (path.empty() ? "/" : path);
        out = d;
      }
      return {};
    case LUA_TSTRING: {
      std::size_t size = 0;
      const char* text = lua_tolstring(L, index, &size);
      out = std::string(text, size);
      return {};
    }
    case LUA_TTABLE:
      return EncodeTable(L, index, out, depth, path);
    case LUA_TLIGHTUSERDATA:
      if (IsNull(L, index)) {
        out = nullptr;
        return {};
      }
      [[fallthrough]];
    default:
      return std::string("a ") + luaL_typename(L, index) + " cannot be encoded at " + (path.empty() ? "/" : path);
  }
}

bool PushJson(lua_State* L, const Json& j, int depth) {
  // A false return can leave half-built tables on the stack; DecodeFunction cuts it back to its
  // saved height.
  if (depth > kMaxDepth || !lua_checkstack(L, 4)) return false;
  switch (j.type()) {
    case Json::value_t::null: PushNull(L); return true;
    case Json::value_t::boolean: lua_pushboolean(L, j.get<bool>() ? 1 : 0); return true;
    case Json::value_t::number_integer: lua_pushinteger(L, j.get<std::int64_t>()); return true;
    case Json::value_t::number_unsigned: {
      const auto u = j.get<std::uint64_t>();
      // Lua integers are signed 64-bit here, so 9223372036854775808, one past the limit, becomes a
      // float, and larger values may lose low digits.
      if (u <= static_cast<std::uint64_t>(INT64_MAX))
        lua_pushinteger(L, static_cast<lua_Integer>(u));
      else
        lua_pushnumber(L, static_cast<lua_Number>(u));
      return true;
    }
    case Json::value_t::number_float: lua_pushnumber(L, j.get<double>()); return true;
    case Json::value_t::string: {
      const auto& s = j.get_ref<const std::string&>();
      lua_pushlstring(L, s.data(), s.size());
      return true;
    }
    case Json::value_t::array: {
      lua_createtable(L, static_cast<int>(j.size()), 0);
      lua_Integer i = 0;
      for (const Json& e : j) {
        // A null element arrives as the light userdata, not nil, so [1,null,3] keeps length 3.
        if (!PushJson(L, e, depth + 1)) return false;
        lua_rawseti(L, -2, ++i);
      }
      // The mark lets an empty array encode as [] again, since an empty Lua table alone does not
      // tell array from object.
      Mark(L, lua_gettop(L), &kArrayMeta);
      return true;
    }
    case Json::value_t::object: {
      lua_createtable(L, 0, static_cast<int>(j.size()));
      for (const auto& [key, value] : j.items()) {
        lua_pushlstring(L, key.data(), key.size());
        if (!PushJson(L, value, depth + 1)) return false;
        lua_rawset(L, -3);
      }
      Mark(L, lua_gettop(L), &kObjectMeta);
      return true;
    }
    default:
      PushNull(L);
      return true;
  }
}

// Failures come back as nil and a message, so scripts can test the result instead of using pcall.
int Fail(lua_State* L, const std::string& error) {
  lua_pushnil(L);
  lua_pushlstring(L, error.data(), error.size());
  return 2;
}

int EncodeFunction(lua_State* L) {
  bool pretty = false;
  if (lua_type(L, 2) == LUA_TTABLE) {
    lua_getfield(L, 2, "pretty");
    pretty = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
  }
  // Drops the options and, when called without arguments, fills slot 1 with nil, which encodes as
  // null.
  lua_settop(L, 1);
  std::string text;
  std::string error;
  {
    Json j;
    error = Encode(L, 1, j, 0, "");
    if (error.empty()) {
      try {
        text = pretty ? j.dump(2) : j.dump();
      } catch (const Json::exception& e) {
        error = e.what();  // a string that is not UTF-8
      }
    }
  }
  if (!error.empty()) return Fail(L, error);
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

int DecodeFunction(lua_State* L) {
  // Numbers are refused here, though lua_tolstring would accept and convert them.
  if (lua_type(L, 1) != LUA_TSTRING) return Fail(L, std::string("string expected, got ") + luaL_typename(L, 1));
  std::size_t size = 0;
  const char* text = lua_tolstring(L, 1, &size);
  std::string error;
  {
    Json j;
    try {
      j = Json::parse(text, text + size);
    } catch (const Json::exception& e) {
      error = e.what();
    }
    if (error.empty()) {
      const int top = lua_gettop(L);
      if (PushJson(L, j, 0)) return 1;
      lua_settop(L, top);
      error = "JSON text nested too deeply";
    }
  }
  return Fail(L, error);
}

// rapidjson.array(t) / rapidjson.object(t): marks (and returns) t, or a new table.
int MarkFunction(lua_State* L, const void* meta) {
  if (lua_isnoneornil(L, 1)) {
    // Clears an explicit nil so that the new table lands in slot 1.
    lua_settop(L, 0);
    lua_newtable(L);
  }
  // A wrong argument raises a Lua error here, where decode would return nil and a message.
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  Mark(L, 1, meta);
  return 1;
}

void MakeMarker(lua_State* L, const void* key, const char* kind) {
  lua_newtable(L);
  lua_pushstring(L, kind);
  lua_setfield(L, -2, "__jsontype");
  lua_rawsetp(L, LUA_REGISTRYINDEX, key);
}

}  // namespace

int OpenRapidJson(lua_State* L) {
  // The markers go into the registry before the functions are handed out, since Mark looks them up
  // there.
  MakeMarker(L, &kArrayMeta, "array");
  MakeMarker(L, &kObjectMeta, "object");
  const luaL_Reg functions[] = {
      {"encode", EncodeFunction},
      {"decode", DecodeFunction},
      {"array", [](lua_State* S) { return MarkFunction(S, &kArrayMeta); }},
      {"object", [](lua_State* S) { return MarkFunction(S, &kObjectMeta); }},
      {nullptr, nullptr},
  };
  luaL_newlib(L, functions);
  PushNull(L);
  lua_setfield(L, -2, "null");
  return 1;
}

}  // namespace Stage::Lua
