/*
 * Converts between Value trees and Lua values. PushValue recurses through PushAt, with PushList
 * and PushMap building the tables; ReadValue recurses through ReadAt and ReadTable, guided by an
 * optional expected type. Reading reports most failures as text, where an empty string means
 * success, and each enclosing table puts its index or key in front. Recursion passes absolute
 * stack indices, because every level pushes more values.
 */
#include "stage/lua/LuaValue.h"

#include <cmath>

#include "stage/lua/Handle.h"
#include "stage/lua/Runtime.h"
#include "stage/lua/Vectors.h"

namespace Stage::Lua {
namespace {

// Limits reading, where a table that contains itself would otherwise recurse without end. The
// outermost table is depth 0, so 65 nested levels are accepted and the next is refused.
constexpr int kMaxDepth = 64;

// Merges several lambdas into one overload set, so std::visit picks the one for the alternative
// held.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;  // clang 14 does not deduce aggregates yet

void PushAt(lua_State* L, const Value& value, int depth);

// Lua positions start at 1, hence the increment before use. An empty Value is stored as nil and
// leaves a hole at its position.
void PushList(lua_State* L, const ValueList& list, int depth) {
  lua_createtable(L, static_cast<int>(list.size()), 0);
  lua_Integer i = 0;
  for (const Value& v : list) {
    PushAt(L, v, depth + 1);
    lua_rawseti(L, -2, ++i);
  }
}

// A member holding an empty Value is stored as nil, so the key is absent from the resulting table.
void PushMap(lua_State* L, const ValueMap& map, int depth) {
  lua_createtable(L, 0, static_cast<int>(map.size()));
  for (const auto& [key, v] : map) {
    lua_pushlstring(L, key.data(), key.size());
    PushAt(L, v, depth + 1);
    lua_rawset(L, -3);
  }
}

// Reserves stack on every level, since a nested value is pushed while its parents' tables and keys
// are still there. Assets are pushed with their shared pointer as owner, so the handle keeps them
// alive; a plain object reference is pushed without one.
void PushAt(lua_State* L, const Value& value, int depth) {
  luaL_checkstack(L, 4, "value nested too deeply");
  std::visit(Overloaded{
                 [&](std::monostate) { lua_pushnil(L); },
                 [&](bool b) { lua_pushboolean(L, b ? 1 : 0); },
                 [&](std::int64_t i) { lua_pushinteger(L, static_cast<lua_Integer>(i)); },
                 [&](double d) { lua_pushnumber(L, d); },
                 [&](const std::string& s) { lua_pushlstring(L, s.data(), s.size()); },
                 [&](const Vector2& v) { PushVector(L, v); },
                 [&](const Vector3& v) { PushVector(L, v); },
                 [&](const Vector4& v) { PushVector(L, v); },
                 [&](const Quaternion& v) { PushVector(L, v); },
                 [&](const Color& v) { PushVector(L, v); },
                 [&](const Rect& v) { PushVector(L, v); },
                 [&](const Ref<Object>& r) { PushObject(L, r.get()); },
                 [&](const AssetValue& a) { PushObject(L, a.asset.get(), a.asset); },
                 [&](const ValueList& list) { PushList(L, list, depth); },
                 [&](const ValueMap& map) { PushMap(L, map, depth); },
                 [&](const PlainValue& p) { PushPlain(L, p.object, p.object.get(), p.type); },
             },
             value.data);
}

std::string ReadAt(lua_State* L, int index, const ValueType* type, Value& out, int depth);

std::string ReadTable(lua_State* L, int index, const ValueType* type, Value& out, int depth) {
  if (depth > kMaxDepth) return "table nested too deeply (a cycle?)";
  if (!lua_checkstack(L, 4)) return "table nested too deeply";
  const bool wantList = type && type->kind == ValueKind::List;
  const bool wantMap = type && type->kind == ValueKind::Struct;
  // An expected List or Struct decides the form; otherwise the keys do. An empty table therefore
  // reads as a list where a List is expected, but as a map when no type is given.
  if (wantList || (!wantMap && IsSequence(L, index))) {
    ValueList list;
    const auto n = static_cast<lua_Integer>(lua_rawlen(L, index));
    list.reserve(static_cast<std::size_t>(n));
    for (lua_Integer i = 1; i <= n; ++i) {
      lua_rawgeti(L, index, i);
      Value element;
      std::string error = ReadAt(L, lua_gettop(L), type ? type->element : nullptr, element, depth + 1);
      lua_pop(L, 1);
      // Builds the path to the bad value: for {1, {speed = print}} the inner call returns "speed:
      // a function cannot be a value", and this line makes it "[2]: speed: a function cannot be a
      // value".
      if (!error.empty()) return "[" + std::to_string(i) + "]: " + error;
      list.push_back(std::move(element));
    }
    out = std::move(list);
    return {};
  }
  ValueMap map;
  lua_pushnil(L);
  while (lua_next(L, index)) {
    // The type is tested before lua_tostring, which would convert a number key in place and
    // confuse lua_next.
    if (lua_type(L, -2) != LUA_TSTRING) {
      lua_pop(L, 2);
      return "table keys must be strings";
    }
    std::string key = lua_tostring(L, -2);
    // A key the struct does not know is still read, just without an expected type.
    const ValueType* memberType = nullptr;
    if (type && type->structInfo)
      if (const FieldInfo* f = type->structInfo->FindField(key)) memberType = f->type;
    Value member;
    std::string error = ReadAt(L, lua_gettop(L), memberType, member, depth + 1);
    // Pops the value but leaves the key, which lua_next needs to find the following entry. The
    // error paths pop the key as well.
    lua_pop(L, 1);
    if (!error.empty()) {
      lua_pop(L, 1);
      return key + ": " + error;
    }
    map.emplace_back(std::move(key), std::move(member));
  }
  out = std::move(map);
  return {};
}

// The expected type guides tables, Vector2 and Vector3, plain objects and assets. It is not
// consulted for booleans, numbers and strings, so a caller can receive another kind than it asked
// for.
std::string ReadAt(lua_State* L, int index, const ValueType* type, Value& out, int depth) {
  switch (lua_type(L, index)) {
    case LUA_TNIL:
    case LUA_TNONE: out = Value{}; return {};
    case LUA_TBOOLEAN: out = lua_toboolean(L, index) != 0; return {};
    case LUA_TNUMBER:
      // Keeps Lua's two number kinds apart: 3 becomes an integer and 3.0 a double.
      if (lua_isinteger(L, index))
        out = static_cast<std::int64_t>(lua_tointeger(L, index));
      else
        out = static_cast<double>(lua_tonumber(L, index));
      return {};
    case LUA_TSTRING: {
      std::size_t size = 0;
      const char* text = lua_tolstring(L, index, &size);
      out = std::string(text, size);
      return {};
    }
    case LUA_TTABLE: return ReadTable(L, index, type, out, depth);
    case LUA_TUSERDATA: {
      switch (VectorAt(L, index)) {
        case VectorKind::Vector2: {
          const Vector2 v = *static_cast<const Vector2*>(VectorData(L, index));
          // A Vector2 given where a Vector3 is expected is converted, and the Vector3 case below
          // does the reverse.
          if (type && type->kind == ValueKind::Vector3)
            out = Vector3(v);
          else
            out = v;
          return {};
        }
        case VectorKind::Vector3: {
          const Vector3 v = *static_cast<const Vector3*>(VectorData(L, index));
          if (type && type->kind == ValueKind::Vector2)
            out = Vector2(v);
          else
            out = v;
          return {};
        }
        case VectorKind::Vector4: out = *static_cast<const Vector4*>(VectorData(L, index)); return {};
        case VectorKind::Quaternion: out = *static_cast<const Quaternion*>(VectorData(L, index)); return {};
        case VectorKind::Color: out = *static_cast<const Color*>(VectorData(L, index)); return {};
        case VectorKind::Rect: out = *static_cast<const Rect*>(VectorData(L, index)); return {};
        case VectorKind::None: break;
      }
      const Handle* h = ToHandle(L, index);
      if (!h) return "a foreign userdata cannot be a value";
      if (!h->alive()) return "attempt to use a destroyed " + ClassName(*h);
      if (type && type->kind == ValueKind::Plain && type->plainType) {
        std::shared_ptr<void> owner;
        // A handle of an unrelated class makes ReadPlain throw ArgError, so this failure reaches
        // the caller as an exception rather than as returned text.
        void* plain = ReadPlain(L, index, std::type_index(*type->plainType), &owner);
        if (!plain) return "a " + ClassName(*h) + " is not the object expected";
        // The new shared pointer shares the handle's ownership but points at the address ReadPlain
        // found, which may be a base part.
        out = PlainValue{std::shared_ptr<void>(owner, plain), std::type_index(*type->plainType)};
        return {};
      }
      if (!h->object) return "a " + ClassName(*h) + " cannot be a value";
      if (type && type->kind == ValueKind::Asset) {
        // Without an owner there is no shared ownership to hand to the AssetValue.
        if (!h->owner) return "a " + ClassName(*h) + " is not an asset";
        out = AssetValue{std::shared_ptr<Object>(h->owner, h->object), {}};
      } else {
        // An asset read without an expected Asset type also ends here, and the handle's owner is
        // not passed on.
        out = Ref<Object>(h->object);
      }
      return {};
    }
    default: return std::string("a ") + luaL_typename(L, index) + " cannot be a value";
  }
}

}  // namespace

// Counts the keys, which must all be integers from 1 to the raw length n, and compares the count
// with n. {10, 20, x = 1} fails on "x"; {1, nil, 3} with length 3 fails because it has two keys.
// An empty table is not a sequence. The index must be absolute, since lua_next works with a key on
// top.
bool IsSequence(lua_State* L, int index) {
  const auto n = static_cast<lua_Integer>(lua_rawlen(L, index));
  lua_Integer count = 0;
  lua_pushnil(L);
  while (lua_next(L, index)) {
    lua_pop(L, 1);
    if (!lua_isinteger(L, -1) || lua_tointeger(L, -1) < 1 || lua_tointeger(L, -1) > n) {
      lua_pop(L, 1);
      return false;
    }
    ++count;
  }
  return count == n && n > 0;
}

void PushValue(lua_State* L, const Value& value) { PushAt(L, value, 0); }

// On an error `out` keeps its former value, because it is assigned only once the whole value has
// been read.
std::string ReadValue(lua_State* L, int index, const ValueType* type, Value& out) {
  return ReadAt(L, lua_absindex(L, index), type, out, 0);
}

std::string Expected(const char* what, const char* gotTypeName) {
  return std::string(what) + " expected, got " + gotTypeName;
}

}  // namespace Stage::Lua
