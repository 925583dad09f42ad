/*
 * Converts between quaternions, axis angles, Euler angles and look directions, and interpolates
 * and compares rotations. Euler composes three AngleAxis turns and eulerAngles takes them apart
 * again. The formulas expect unit quaternions, and q and -q mean the same rotation, which the
 * interpolation and the comparisons allow for.
 */
#include "stage/math/Quaternion.h"

#include <algorithm>
#include <numbers>

namespace Stage {
namespace {
constexpr float kDeg2Rad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRad2Deg = 180.0f / std::numbers::pi_v<float>;

float Wrap360(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360.0f;
  // Adding 360 to a tiny negative angle can round to 360 itself; snapping to 0 keeps the result
  // below 360.
  if (d >= 360.0f - 1e-4f) d = 0;
  return d;
}
}  // namespace

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  const Vector3 n = axis.Normalized();
  const float half = degrees * kDeg2Rad * 0.5f;
  const float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(Vector3 e) {
  // Z first, then X, then Y (rotations compose right to left).
  return AngleAxis(e.y, Vector3::up()) * AngleAxis(e.x, Vector3::right()) * AngleAxis(e.z, Vector3::forward());
}

// Other angles than those given to Euler may come back for the same rotation: (100, 0, 0) returns
// as (80, 180, 180).
Vector3 Quaternion::eulerAngles() const {
  // Inverse of Y * X * Z.
  const float sinX = std::clamp(2.0f * (w * x - y * z), -1.0f, 1.0f);
  float ex, ey, ez;
  // Within about 0.26 degrees of straight up or down, Y and Z turn about the same axis. Z becomes
  // 0 and Y takes both: (90, 30, 10) returns as (90, 20, 0).
  if (std::fabs(sinX) > 0.99999f) {
    ex = std::copysign(90.0f, sinX);
    ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * kRad2Deg;
    ez = 0;
  } else {
    ex = std::asin(sinX) * kRad2Deg;
    ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * kRad2Deg;
    ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * kRad2Deg;
  }
  return {Wrap360(ex), Wrap360(ey), Wrap360(ez)};
}

Quaternion Quaternion::Normalized() const {
  const float m = std::sqrt(x * x + y * y + z * z + w * w);
  return m > 1e-8f ? Quaternion{x / m, y / m, z / m, w / m} : identity();
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  const Vector3 f = forward.Normalized();
  if (f.SqrMagnitude() < 1e-10f) return identity();
  Vector3 r = Vector3::Cross(up, f).Normalized();
  // Looking along `up` leaves no sideways direction, so the world's forward axis stands in for it.
  if (r.SqrMagnitude() < 1e-10f) r = Vector3::Cross(Vector3::forward(), f).Normalized();
  const Vector3 u = Vector3::Cross(f, r);
  // Rotation matrix columns r, u, f to quaternion.
  const float m00 = r.x, m01 = u.x, m02 = f.x;
  const float m10 = r.y, m11 = u.y, m12 = f.y;
  const float m20 = r.z, m21 = u.z, m22 = f.z;
  const float trace = m00 + m11 + m22;
  Quaternion q;
  // Each branch divides by four times a component that is large enough, which keeps s away from
  // zero. A half turn about y has diagonal (-1, 1, -1), so the m11 branch gets s = 4 and y = 1.
  if (trace > 0) {
    const float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  return SlerpUnclamped(a, b, std::clamp(t, 0.0f, 1.0f));
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  float cosTheta = Dot(a, b);
  // Negating b keeps its rotation but makes the path the shorter of the two arcs.
  if (cosTheta < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    cosTheta = -cosTheta;
  }
  // Here sin(theta) nears zero and the division below would lose precision, so a straight blend,
  // normalized again, replaces the arc.
  if (cosTheta > 0.9995f) {
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .Normalized();
  }
  const float theta = std::acos(cosTheta);
  const float sa = std::sin((1 - t) * theta) / std::sin(theta);
  const float sb = std::sin(t * theta) / std::sin(theta);
  return {a.x * sa + b.x * sb, a.y * sa + b.y * sb, a.z * sa + b.z * sb, a.w * sa + b.w * sb};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  // Rounding can lift the dot product above 1, where acos gives NaN. The absolute value keeps the
  // angle within 0 to 180.
  const float d = std::min(std::fabs(Dot(a, b)), 1.0f);
  return 2.0f * std::acos(d) * kRad2Deg;
}

// The default eps accepts rotations up to about 1.6 degrees apart.
bool Approximately(Quaternion a, Quaternion b, float eps) { return std::fabs(Quaternion::Dot(a, b)) >= 1.0f - eps; }

}  // namespace Stage
