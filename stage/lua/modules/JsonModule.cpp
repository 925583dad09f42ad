// The "rapidjson" module: Lua values to JSON text and back over RapidJSON, with the
// table, number and error rules script writers expect of it.
#include <string>

#include "stage/lua/Modules.h"
#include "stage/lua/modules/JsonDocument.h"
#include "stage/lua/modules/JsonText.h"
#include "stage/lua/modules/ModuleFiles.h"

namespace Stage::Lua {
namespace {

using namespace Json;

int Encode(lua_State* L) {
  luaL_checkany(L, 1);
  const EncodeOptions options = ReadEncodeOptions(L, 2);
  {
    rapidjson::StringBuffer out;
    const std::string error = WriteLuaValue(L, 1, options, out);
    if (error.empty()) {
      lua_pushlstring(L, out.GetString(), out.GetSize());
      return 1;
    }
    lua_pushlstring(L, error.data(), error.size());
  }
  return lua_error(L);  // raised once the buffers are gone: Lua errors skip destructors
}

int Decode(lua_State* L) {
  // Only text: a number is not JSON text even though Lua would turn it into a string.
  luaL_checktype(L, 1, LUA_TSTRING);
  std::size_t size = 0;
  const char* text = lua_tolstring(L, 1, &size);
  lua_settop(L, 1);
  return PushDecoded(L, text, size);
}

int Load(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  std::string error;
  const auto bytes = ReadWholeFile(path, error);
  if (!bytes) {
    lua_pushnil(L);
    lua_pushstring(L, error.c_str());
    return 2;
  }
  lua_settop(L, 1);
  return PushDecoded(L, bytes->data(), bytes->size());
}

// dump(value, file[, options]): the text is made first, so a value that cannot be encoded
// raises before the file is touched.
int Dump(lua_State* L) {
  luaL_checkany(L, 1);
  const char* path = luaL_checkstring(L, 2);
  const EncodeOptions options = ReadEncodeOptions(L, 3);
  {
    rapidjson::StringBuffer out;
    const std::string error = WriteLuaValue(L, 1, options, out);
    if (error.empty()) {
      const std::string failure = WriteWholeFile(path, std::string_view(out.GetString(), out.GetSize()));
      lua_pushboolean(L, failure.empty() ? 1 : 0);
      if (failure.empty()) return 1;
      lua_pushlstring(L, failure.data(), failure.size());
      return 2;
    }
    lua_pushlstring(L, error.data(), error.size());
  }
  return lua_error(L);
}

// Marks t (or a new table) as an array or object. Our own marking metatables are swapped;
// a table with a metatable of its own keeps it and gets __jsontype set in it.
int MarkAs(lua_State* L, const void* metaKey, const char* kind) {
  if (lua_isnoneornil(L, 1)) {
    lua_settop(L, 0);
    lua_newtable(L);
  }
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 1);
  if (lua_getmetatable(L, 1)) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, ArrayMetaKey());
    lua_rawgetp(L, LUA_REGISTRYINDEX, ObjectMetaKey());
    const bool ours = lua_rawequal(L, 2, 3) || lua_rawequal(L, 2, 4);
    lua_settop(L, 2);
    if (!ours) {
      lua_pushstring(L, kind);
      lua_setfield(L, 2, "__jsontype");
      lua_settop(L, 1);
      return 1;
    }
    lua_settop(L, 1);
  }
  lua_rawgetp(L, LUA_REGISTRYINDEX, metaKey);
  lua_setmetatable(L, 1);
  return 1;
}

int MakeArray(lua_State* L) { return MarkAs(L, ArrayMetaKey(), "array"); }
int MakeObject(lua_State* L) { return MarkAs(L, ObjectMetaKey(), "object"); }

int IsObject(lua_State* L) {
  lua_pushboolean(L, lua_type(L, 1) == LUA_TTABLE && !EncodesAsArray(L, 1, false));
  return 1;
}

int IsArray(lua_State* L) {
  lua_pushboolean(L, lua_type(L, 1) == LUA_TTABLE && EncodesAsArray(L, 1, false));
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
  MakeMarker(L, ArrayMetaKey(), "array");
  MakeMarker(L, ObjectMetaKey(), "object");
  const luaL_Reg functions[] = {
      {"encode", Encode},     {"decode", Decode},   {"load", Load},         {"dump", Dump},     {"array", MakeArray},
      {"object", MakeObject}, {"isarray", IsArray}, {"isobject", IsObject}, {nullptr, nullptr},
  };
  luaL_newlib(L, functions);
  PushNull(L);
  lua_setfield(L, -2, "null");
  lua_pushliteral(L, "rapidjson");
  lua_setfield(L, -2, "_NAME");
  lua_pushliteral(L, RAPIDJSON_VERSION_STRING);
  lua_setfield(L, -2, "_VERSION");
  Json::AddDocumentTypes(L, lua_gettop(L));
  return 1;
}

}  // namespace Stage::Lua
