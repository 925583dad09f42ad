#pragma once
// A Lua table held by C++: fields set by name, by integer index or by dotted path, nested
// tables read back. Sets and gets go through the table's metamethods in protected mode, so
// a script's error comes back as false and a log line.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "stage/lua/Function.h"
#include "stage/lua/Stack.h"

namespace Stage::Lua {

class Table {
 public:
  Table() = default;
  explicit Table(std::shared_ptr<const RegistryRef> table) : table_(std::move(table)) {}

  // A table to use: held, and its state still open.
  explicit operator bool() const { return table_ && table_->state(); }

  template <class V>
  bool Set(std::string_view key, const V& value) const {
    lua_State* L = Prepare();
    if (!L) return false;
    lua_pushlstring(L, key.data(), key.size());
    Push(L, value);
    return SetTop(L, key);
  }
  template <class V>
  bool Set(lua_Integer index, const V& value) const {
    lua_State* L = Prepare();
    if (!L) return false;
    lua_pushinteger(L, index);
    Push(L, value);
    return SetTop(L, std::to_string(index));
  }
  // "a.b.c": the field c of the table in b of the table in a; missing tables on the way
  // are made, a value on the way that is no table is an error.
  template <class V>
  bool SetPath(std::string_view path, const V& value) const {
    Table holder = PathParent(path);
    if (!holder) return false;
    const auto last = path.rfind('.');
    return holder.Set(last == std::string_view::npos ? path : path.substr(last + 1), value);
  }

  // The table in field `key`, or none.
  [[nodiscard]] Table GetTable(std::string_view key) const;
  // The table in slot `index`, or none.
  [[nodiscard]] Table GetTable(lua_Integer index) const;

  // The field read as T, or none when absent or of another type.
  template <class T>
  [[nodiscard]] std::optional<T> Get(std::string_view key) const {
    lua_State* L = table_ ? table_->state() : nullptr;
    if (!L || !PushField(L, key)) return std::nullopt;
    std::optional<T> result;
    try {
      if (!lua_isnil(L, -1)) result = Stack<T>::Read(L, -1);
    } catch (const ArgError&) {
    }
    lua_pop(L, 1);
    return result;
  }

  [[nodiscard]] const std::shared_ptr<const RegistryRef>& reference() const { return table_; }

 private:
  // Pushes the table; null when there is none.
  [[nodiscard]] lua_State* Prepare() const;
  // Sets table[key] = value from the three top slots in protected mode; pops them.
  bool SetTop(lua_State* L, std::string_view what) const;
  // Pushes table[key] (protected); false (nothing pushed) on error.
  bool PushField(lua_State* L, std::string_view key) const;
  // The same with the key already on top of the stack (replaced by the value).
  bool PushFieldOfTop(lua_State* L, std::string_view what) const;
  [[nodiscard]] Table PathParent(std::string_view path) const;

  std::shared_ptr<const RegistryRef> table_;
};

template <>
struct Stack<Table> {
  static void Push(lua_State* L, const Table& t) {
    if (t && t.reference()->state() == L)
      lua_rawgeti(L, LUA_REGISTRYINDEX, t.reference()->id());
    else
      lua_pushnil(L);
  }
  static Table Read(lua_State* L, int i) {
    const int type = lua_type(L, i);
    if (type == LUA_TNIL || type == LUA_TNONE) return {};
    if (type != LUA_TTABLE) throw ArgError(Expected("table", lua_typename(L, type)));
    lua_pushvalue(L, i);
    return Table(std::make_shared<const RegistryRef>(L, detail::CoreOf(L), "table"));
  }
};

}  // namespace Stage::Lua
