#pragma once
// Vector2/3/4, Quaternion, Colour and Rect as Lua values: copied in and out, with fields,
// arithmetic and the engine's helpers, and global class tables to make them.
#include <concepts>

#include "stage/lua/ArgError.h"
#include "stage/lua/LuaApi.h"
#include "stage/math/Color.h"
#include "stage/math/Quaternion.h"
#include "stage/math/Rect.h"
#include "stage/math/Vector.h"

namespace Stage::Lua {

template <class T>
concept VectorValue = std::same_as<T, Vector2> || std::same_as<T, Vector3> || std::same_as<T, Vector4> ||
    std::same_as<T, Quaternion> || std::same_as<T, Color> || std::same_as<T, Rect>;

enum class VectorKind { None, Vector2, Vector3, Vector4, Quaternion, Color, Rect };

template <VectorValue V>
constexpr VectorKind KindOf() {
  if constexpr (std::same_as<V, Vector2>) return VectorKind::Vector2;
  if constexpr (std::same_as<V, Vector3>) return VectorKind::Vector3;
  if constexpr (std::same_as<V, Vector4>) return VectorKind::Vector4;
  if constexpr (std::same_as<V, Quaternion>) return VectorKind::Quaternion;
  if constexpr (std::same_as<V, Color>) return VectorKind::Color;
  if constexpr (std::same_as<V, Rect>) return VectorKind::Rect;
}

// Makes the metatables and the class tables (Vector3.new, Vector3.zero, …) in a state.
void OpenVectors(lua_State* L);

// The kind of vector value at `index`, None for anything else.
[[nodiscard]] VectorKind VectorAt(lua_State* L, int index);
// The stored value at `index`; the caller has checked its kind.
[[nodiscard]] void* VectorData(lua_State* L, int index);

void PushVector(lua_State* L, VectorKind kind, const void* data);

template <VectorValue V>
void PushVector(lua_State* L, const V& v) {
  PushVector(L, KindOf<V>(), &v);
}

[[nodiscard]] const char* VectorKindName(VectorKind kind);

// A vector of kind V; a Vector2 widens to a Vector3 and a Vector3 narrows to a Vector2,
// as the engine converts them.
template <VectorValue V>
[[nodiscard]] V ReadVector(lua_State* L, int index) {
  const VectorKind kind = VectorAt(L, index);
  if (kind == KindOf<V>()) return *static_cast<const V*>(VectorData(L, index));
  if constexpr (std::same_as<V, Vector3>) {
    if (kind == VectorKind::Vector2) return Vector3(*static_cast<const Vector2*>(VectorData(L, index)));
  }
  if constexpr (std::same_as<V, Vector2>) {
    if (kind == VectorKind::Vector3) return Vector2(*static_cast<const Vector3*>(VectorData(L, index)));
  }
  throw ArgError(
      Expected(VectorKindName(KindOf<V>()), kind == VectorKind::None ? luaL_typename(L, index) : VectorKindName(kind)));
}

}  // namespace Stage::Lua
