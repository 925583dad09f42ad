/*
 * Moves values between C++ and a Lua table held through the registry. A set runs Prepare, then the
 * Set template pushes key and value, then SetTop calls SetField under lua_pcall and clears the
 * slots. A read goes through PushField to PushFieldOfTop, which calls GetField the same way and
 * leaves the value on the stack. PathParent uses both to walk or build nested tables.
 */
#include "stage/lua/Table.h"

#include "stage/log/Log.h"
#include "stage/lua/Runtime.h"

namespace Stage::Lua {
namespace {
// lua_settable can run a __newindex metamethod that raises an error; inside a function called by
// lua_pcall, that error ends in SetTop instead of unwinding the C++ caller.
int SetField(lua_State* L) {  // table, key, value
  lua_settable(L, 1);
  return 0;
}
int GetField(lua_State* L) {  // table, key
  lua_gettable(L, 1);
  return 1;
}
}  // namespace

lua_State* Table::Prepare() const {
  lua_State* L = table_ ? table_->state() : nullptr;
  if (!L || !lua_checkstack(L, 6)) return nullptr;
  lua_pushcfunction(L, &detail::Traceback);
  lua_pushcfunction(L, SetField);
  lua_rawgeti(L, LUA_REGISTRYINDEX, table_->id());
  return L;
}

bool Table::SetTop(lua_State* L, std::string_view what) const {
  // Above the handler lie SetField, the table, the key and the value: with a top of 7 the handler
  // is slot 3, and cutting back to 2 removes it as well.
  const int handler = lua_gettop(L) - 4;
  if (lua_pcall(L, 3, 0, handler) != LUA_OK) {
    const char* error = lua_tostring(L, -1);
    Runtime::Of(L).lastError = error ? error : "";
    Log::Error("Lua: setting the field '" + std::string(what) + "' failed: " + (error ? error : "?"));
    lua_settop(L, handler - 1);
    return false;
  }
  lua_settop(L, handler - 1);
  return true;
}

bool Table::PushField(lua_State* L, std::string_view key) const {
  if (!lua_checkstack(L, 5)) return false;
  lua_pushlstring(L, key.data(), key.size());
  return PushFieldOfTop(L, key);
}

bool Table::PushFieldOfTop(lua_State* L, std::string_view what) const {
  const int base = lua_gettop(L) - 1;  // the key is on top
  lua_pushcfunction(L, GetField);
  lua_rawgeti(L, LUA_REGISTRYINDEX, table_->id());
  lua_rotate(L, base + 1, -1);  // function, table, key
  if (lua_pcall(L, 2, 1, 0) != LUA_OK) {
    const char* error = lua_tostring(L, -1);
    Log::Error("Lua: reading the field '" + std::string(what) + "' failed: " + (error ? error : "?"));
    lua_settop(L, base);
    return false;
  }
  return true;
}

Table Table::GetTable(std::string_view key) const {
  lua_State* L = table_ ? table_->state() : nullptr;
  if (!L || !PushField(L, key)) return {};
  if (lua_type(L, -1) != LUA_TTABLE) {
    lua_pop(L, 1);
    return {};
  }
  return Table(std::make_shared<const RegistryRef>(L, detail::CoreOf(L), std::string(key)));
}

Table Table::GetTable(lua_Integer index) const {
  lua_State* L = table_ ? table_->state() : nullptr;
  if (!L || !lua_checkstack(L, 5)) return {};
  lua_pushinteger(L, index);
  if (!PushFieldOfTop(L, std::to_string(index))) return {};
  if (lua_type(L, -1) != LUA_TTABLE) {
    lua_pop(L, 1);
    return {};
  }
  return Table(std::make_shared<const RegistryRef>(L, detail::CoreOf(L), std::to_string(index)));
}

Table Table::PathParent(std::string_view path) const {
  Table current = *this;
  std::size_t start = 0;
  // For "a.b.c" the passes take "a" (start 0, dot 1) and "b" (start 2, dot 3); no dot follows "c",
  // so the table in b is returned. A path without a dot returns this table.
  for (std::size_t dot; current && (dot = path.find('.', start)) != std::string_view::npos; start = dot + 1) {
    const std::string_view part = path.substr(start, dot - start);
    lua_State* L = table_->state();
    if (!current.PushField(L, part)) return {};
    const int type = lua_type(L, -1);
    Table next;
    if (type == LUA_TTABLE) {
      next = Table(std::make_shared<const RegistryRef>(L, detail::CoreOf(L), std::string(part)));
    } else if (type != LUA_TNIL) {
      lua_pop(L, 1);
      Log::Error("Lua: '" + std::string(path.substr(0, dot)) + "' is not a table");
      return {};
    } else {
      lua_pop(L, 1);
      lua_newtable(L);
      next = Table(std::make_shared<const RegistryRef>(L, detail::CoreOf(L), std::string(part)));
      if (!current.Set(part, next)) return {};
    }
    current = std::move(next);
  }
  return current;
}

}  // namespace Stage::Lua
