/*
 * Provides small float vectors passed and returned by value, on which the quaternion, matrix and
 * rectangle types build. Operators work on each component and return new values; the compound
 * assignments go through them, so both forms give the same result. Vector2 widens to Vector3
 * implicitly, while narrowing must be written out because it drops z. Equality operators compare
 * exactly; Approximately is the tolerant form.
 */
#pragma once
// Plain value vectors of the engine: 2, 3 and 4 floats.
#include <cmath>
#include <ostream>

namespace Stage {

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vector2& operator+=(Vector2 o) { return *this = *this + o; }
  constexpr Vector2& operator-=(Vector2 o) { return *this = *this - o; }
  constexpr bool operator==(const Vector2&) const = default;
  [[nodiscard]] float Magnitude() const { return std::sqrt(x * x + y * y); }
  [[nodiscard]] static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  // t is not clamped: from 0 to 10, t = 1.5 gives 15.
  [[nodiscard]] static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
  [[nodiscard]] static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
  static constexpr Vector2 zero() { return {0, 0}; }
  static constexpr Vector2 one() { return {1, 1}; }
};

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  // Lets a Vector2 be passed wherever a Vector3 is expected, with z = 0.
  constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}  // NOLINT: widening like the engine
  // Explicit, so z is never lost without a cast.
  constexpr explicit operator Vector2() const { return {x, y}; }
  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  constexpr Vector3& operator-=(Vector3 o) { return *this = *this - o; }
  // Exact comparison: values that differ only by rounding are unequal, and a NaN component makes a
  // vector unequal even to itself.
  constexpr bool operator==(const Vector3&) const = default;
  [[nodiscard]] float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  // Avoids the square root, which also lets it be constexpr; enough for comparing lengths or
  // testing for zero.
  [[nodiscard]] constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
  [[nodiscard]] Vector3 Normalized() const {
    const float m = Magnitude();
    // A vector no longer than 1e-5 becomes zero instead of being divided by almost nothing.
    // Callers can therefore detect a missing direction by testing for zero, as
    // Quaternion::LookRotation does. (0, 3, 4) has length 5 and gives (0, 0.6, 0.8).
    return m > 1e-5f ? *this / m : Vector3{};
  }
  [[nodiscard]] static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  [[nodiscard]] static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    // The order of the arguments sets the sign: right cross up is forward, up cross right is its
    // opposite. Parallel inputs give zero.
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  [[nodiscard]] static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  [[nodiscard]] static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  [[nodiscard]] static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
};

// Has no conversion to or from the shorter vectors, so w must be given explicitly or stays 0.
struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr Vector4 operator+(Vector4 o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
  constexpr Vector4 operator-(Vector4 o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
  constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
  constexpr bool operator==(const Vector4&) const = default;
};

// These let the scale stand on the left; they forward to the member operators.
inline constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }
inline constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

// Approximate equality for tests and geometry, in the engine's tolerance.
[[nodiscard]] inline bool Approximately(Vector3 a, Vector3 b, float eps = 1e-4f) {
  // The tolerance is absolute and applies to each axis separately, not to the distance. Near
  // 10,000 neighbouring floats are about 0.001 apart, so there the default accepts only equal
  // values. NaN makes the result false.
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

inline std::ostream& operator<<(std::ostream& o, Vector2 v) { return o << '(' << v.x << ", " << v.y << ')'; }
// A separate Vector2 overload exists above because widening would otherwise print a third
// component.
inline std::ostream& operator<<(std::ostream& o, Vector3 v) {
  return o << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}
inline std::ostream& operator<<(std::ostream& o, Vector4 v) {
  return o << '(' << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ')';
}

}  // namespace Stage
