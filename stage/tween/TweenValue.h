/*
 * Packs values of five types into one fixed array of lanes and unpacks them again. The `Of`
 * overloads fill lanes from the first and leave the rest at zero, and the `As` methods read them
 * back in the same order. The array does not record its type, so a TweenValueType has to travel
 * beside it. TweenValueKind and ValueAs make that link from the C++ type at compile time.
 */
#pragma once
// A tweened value as up to four float lanes, so one engine path serves numbers, vectors,
// colours and rotations.
#include <cstdint>
#include <type_traits>

#include "stage/math/Color.h"
#include "stage/math/Quaternion.h"
#include "stage/math/Vector.h"

namespace Stage {

enum class TweenValueType : std::uint8_t { Float, Vector2, Vector3, Color, Quaternion };

struct TweenValue {
  float lane[4] = {0, 0, 0, 0};

  static constexpr TweenValue Of(float v) { return {{v, 0, 0, 0}}; }
  static constexpr TweenValue Of(Vector2 v) { return {{v.x, v.y, 0, 0}}; }
  static constexpr TweenValue Of(Vector3 v) { return {{v.x, v.y, v.z, 0}}; }
  static constexpr TweenValue Of(Color c) { return {{c.r, c.g, c.b, c.a}}; }
  static constexpr TweenValue Of(Quaternion q) { return {{q.x, q.y, q.z, q.w}}; }

  [[nodiscard]] constexpr float AsFloat() const { return lane[0]; }
  [[nodiscard]] constexpr Vector2 AsVector2() const { return {lane[0], lane[1]}; }
  [[nodiscard]] constexpr Vector3 AsVector3() const { return {lane[0], lane[1], lane[2]}; }
  [[nodiscard]] constexpr Color AsColor() const { return {lane[0], lane[1], lane[2], lane[3]}; }
  [[nodiscard]] constexpr Quaternion AsQuaternion() const { return {lane[0], lane[1], lane[2], lane[3]}; }
};

// The lane kind of a C++ value type a tween can carry.
template <class T>
struct TweenValueKind;
template <>
struct TweenValueKind<float> {
  static constexpr TweenValueType kind = TweenValueType::Float;
};
template <>
struct TweenValueKind<Vector2> {
  static constexpr TweenValueType kind = TweenValueType::Vector2;
};
template <>
struct TweenValueKind<Vector3> {
  static constexpr TweenValueType kind = TweenValueType::Vector3;
};
template <>
struct TweenValueKind<Color> {
  static constexpr TweenValueType kind = TweenValueType::Color;
};
template <>
struct TweenValueKind<Quaternion> {
  static constexpr TweenValueType kind = TweenValueType::Quaternion;
};

// Holds only for types with a specialization above; the primary template is left undefined, so
// others are rejected at the constraint.
template <class T>
concept TweenableValue = requires {
  TweenValueKind<T>::kind;
};

// The last branch needs no test, as the concept leaves only Quaternion. T must match the type the
// value was packed from.
template <TweenableValue T>
[[nodiscard]] constexpr T ValueAs(const TweenValue& v) {
  if constexpr (std::is_same_v<T, float>)
    return v.AsFloat();
  else if constexpr (std::is_same_v<T, Vector2>)
    return v.AsVector2();
  else if constexpr (std::is_same_v<T, Vector3>)
    return v.AsVector3();
  else if constexpr (std::is_same_v<T, Color>)
    return v.AsColor();
  else
    return v.AsQuaternion();
}

}  // namespace Stage
