/*
 * Provides a small RGBA value type with component-wise arithmetic, blending, a few constants and
 * text output. The operators treat alpha like the other channels and do not clamp, so sums and
 * differences can leave the [0, 1] range.
 */
#pragma once
// Linear RGBA colour with float channels in [0, 1].
#include <ostream>

namespace Stage {

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr bool operator==(const Color&) const = default;
  // t is not clamped: 0.25 from black to white gives 0.25 grey with alpha 1, while 2 overshoots to
  // 2.
  [[nodiscard]] static constexpr Color Lerp(Color x, Color y, float t) { return x + (y - x) * t; }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color grey() { return {0.5f, 0.5f, 0.5f, 1}; }
};

inline std::ostream& operator<<(std::ostream& o, Color c) {
  return o << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
}

}  // namespace Stage
