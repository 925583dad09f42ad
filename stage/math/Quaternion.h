#pragma once
// Unit quaternion rotations; Euler angles in degrees, applied Z, then X, then Y.
#include "stage/math/Vector.h"

namespace Stage {

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quaternion identity() { return {}; }

  [[nodiscard]] static Quaternion Euler(Vector3 degrees);
  [[nodiscard]] static Quaternion Euler(float x, float y, float z) { return Euler(Vector3{x, y, z}); }
  [[nodiscard]] static Quaternion AngleAxis(float degrees, Vector3 axis);
  [[nodiscard]] static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
  [[nodiscard]] static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  // Follows the arc past its ends for t outside 0…1 (eases that overshoot).
  [[nodiscard]] static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  [[nodiscard]] static float Angle(Quaternion a, Quaternion b);
  [[nodiscard]] static constexpr float Dot(Quaternion a, Quaternion b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }

  [[nodiscard]] Vector3 eulerAngles() const;  // each in [0, 360)
  [[nodiscard]] constexpr Quaternion Inverse() const { return {-x, -y, -z, w}; }
  [[nodiscard]] Quaternion Normalized() const;

  constexpr Quaternion operator*(Quaternion q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
            w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  constexpr Vector3 operator*(Vector3 v) const {
    // v' = v + 2w(q×v) + 2q×(q×v)
    const Vector3 q{x, y, z};
    const Vector3 t = Vector3::Cross(q, v) * 2.0f;
    return v + t * w + Vector3::Cross(q, t);
  }
  constexpr bool operator==(const Quaternion&) const = default;
};

// Rotations equal up to sign and rounding.
[[nodiscard]] bool Approximately(Quaternion a, Quaternion b, float eps = 1e-4f);

inline std::ostream& operator<<(std::ostream& o, Quaternion q) {
  return o << '(' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}

}  // namespace Stage
