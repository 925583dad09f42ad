#pragma once
// Lua values as JSON events and back: the encoder walks a Lua value and drives any
// RapidJSON handler (a writer, a document, a schema validator); LuaBuilder is a handler that
// builds the Lua value of the events it gets.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <rapidjson/rapidjson.h>

#include "stage/lua/LuaApi.h"

namespace Stage::Lua::Json {

inline constexpr int kDefaultMaxDepth = 128;

// The registry keys of rapidjson.null and the two marking metatables of decoded tables.
const void* NullKey();
const void* ArrayMetaKey();
const void* ObjectMetaKey();

void PushNull(lua_State* L);
[[nodiscard]] bool IsNull(lua_State* L, int index);

enum class Marked { None, Array, Object };
// The __jsontype of the table's metatable.
[[nodiscard]] Marked MarkOf(lua_State* L, int index);

struct EncodeOptions {
  bool pretty = false;
  bool sortKeys = false;
  bool emptyTableAsArray = false;
  int maxDepth = kDefaultMaxDepth;
};
// Reads the option table at `index` (none or nil: the defaults).
[[nodiscard]] EncodeOptions ReadEncodeOptions(lua_State* L, int index);

// Whether a table is written as an array: marked so, or unmarked with a positive length (or
// empty, when empty tables are to be arrays).
[[nodiscard]] bool EncodesAsArray(lua_State* L, int index, bool emptyTableAsArray);

// Feeds the value at `index` to `handler`. An error (a value JSON cannot hold, nesting past
// the depth limit) leaves its text in `error` and returns false.
template <class Handler>
class Encoder {
 public:
  Encoder(lua_State* L, Handler& handler, const EncodeOptions& options) : L_(L), h_(handler), options_(options) {}

  bool Encode(int index) { return Value(lua_absindex(L_, index), 0); }
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  bool Fail(std::string text) {
    error_ = std::move(text);
    return false;
  }

  bool Value(int index, int depth) {
    switch (lua_type(L_, index)) {
      case LUA_TNIL: return h_.Null();
      case LUA_TBOOLEAN: return h_.Bool(lua_toboolean(L_, index) != 0);
      case LUA_TNUMBER: return Number(index);
      case LUA_TSTRING: {
        std::size_t size = 0;
        const char* text = lua_tolstring(L_, index, &size);
        return h_.String(text, static_cast<rapidjson::SizeType>(size), true);
      }
      case LUA_TTABLE: return Table(index, depth + 1);
      case LUA_TLIGHTUSERDATA:
        if (IsNull(L_, index)) return h_.Null();
        [[fallthrough]];
      default: return Fail(std::string("value type ") + luaL_typename(L_, index) + " cannot be encoded as JSON");
    }
  }

  bool Number(int index) {
    if (lua_isinteger(L_, index)) return h_.Int64(static_cast<std::int64_t>(lua_tointeger(L_, index)));
    const double d = lua_tonumber(L_, index);
    if (!std::isfinite(d)) return Fail("a NaN or infinite number cannot be encoded as JSON");
    // A float that holds a whole number is written as an integer when one can hold it.
    if (std::floor(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
      return h_.Int64(static_cast<std::int64_t>(d));
    return h_.Double(d);
  }

  bool Table(int index, int depth) {
    if (depth > options_.maxDepth)
      return Fail("nested too deeply to encode (a cycle?): past depth " + std::to_string(options_.maxDepth));
    if (!lua_checkstack(L_, 4)) return Fail("nested too deeply to encode");
    if (EncodesAsArray(L_, index, options_.emptyTableAsArray)) return Array(index, depth);
    return options_.sortKeys ? SortedObject(index, depth) : Object(index, depth);
  }

  bool Array(int index, int depth) {
    if (!h_.StartArray()) return false;
    const auto n = static_cast<lua_Integer>(lua_rawlen(L_, index));
    for (lua_Integer i = 1; i <= n; ++i) {
      lua_rawgeti(L_, index, i);
      const bool ok = Value(lua_gettop(L_), depth);
      lua_pop(L_, 1);
      if (!ok) return false;
    }
    return h_.EndArray(static_cast<rapidjson::SizeType>(n));
  }

  // Members in table order; keys that are not strings are left out.
  bool Object(int index, int depth) {
    if (!h_.StartObject()) return false;
    rapidjson::SizeType members = 0;
    lua_pushnil(L_);
    while (lua_next(L_, index)) {
      if (lua_type(L_, -2) == LUA_TSTRING) {
        std::size_t size = 0;
        const char* key = lua_tolstring(L_, -2, &size);
        if (!h_.Key(key, static_cast<rapidjson::SizeType>(size), true) || !Value(lua_gettop(L_), depth)) {
          lua_pop(L_, 2);
          return false;
        }
        ++members;
      }
      lua_pop(L_, 1);
    }
    return h_.EndObject(members);
  }

  bool SortedObject(int index, int depth) {
    std::vector<std::string> keys;
    lua_pushnil(L_);
    while (lua_next(L_, index)) {
      lua_pop(L_, 1);
      if (lua_type(L_, -1) == LUA_TSTRING) {
        std::size_t size = 0;
        const char* key = lua_tolstring(L_, -1, &size);
        keys.emplace_back(key, size);
      }
    }
    std::sort(keys.begin(), keys.end());
    if (!h_.StartObject()) return false;
    for (const std::string& key : keys) {
      if (!h_.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()), true)) return false;
      lua_pushlstring(L_, key.data(), key.size());
      lua_rawget(L_, index);
      const bool ok = Value(lua_gettop(L_), depth);
      lua_pop(L_, 1);
      if (!ok) return false;
    }
    return h_.EndObject(static_cast<rapidjson::SizeType>(keys.size()));
  }

  lua_State* L_;
  Handler& h_;
  EncodeOptions options_;
  std::string error_;
};

// A RapidJSON handler that leaves the value of its events on the Lua stack; arrays and
// objects carry the marking metatables.
class LuaBuilder {
 public:
  explicit LuaBuilder(lua_State* L);

  bool Null();
  bool Bool(bool b);
  bool Int(int i);
  bool Uint(unsigned u);
  bool Int64(std::int64_t i);
  bool Uint64(std::uint64_t u);
  bool Double(double d);
  bool String(const char* text, rapidjson::SizeType length, bool copy);
  bool StartObject();
  bool Key(const char* text, rapidjson::SizeType length, bool copy);
  bool EndObject(rapidjson::SizeType members);
  bool StartArray();
  bool EndArray(rapidjson::SizeType elements);

  // After a successful parse: moves the value to where the builder began and drops its
  // working slots. Call once.
  void Finish();
  // After a failed parse: drops everything the builder pushed.
  void Abandon();

 private:
  bool Store();  // files the value on top into the open array or object

  lua_State* L_;
  int base_;       // the stack top when the builder began
  int arrayMeta_;  // stack slots of the marking metatables
  int objectMeta_;
  std::vector<lua_Integer> counts_;  // per open container: elements so far, or -1 for an object
};

}  // namespace Stage::Lua::Json
