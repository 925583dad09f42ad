/*
 * Describes a rectangle by its minimum corner and size, deriving the far corner and center on each
 * call, so changing x or y moves the whole rectangle.
 */
#pragma once
// Axis-aligned rectangle: position of the minimum corner and size.
#include <cstdio>
#include <string>

#include "stage/math/Vector.h"

namespace Stage {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  [[nodiscard]] constexpr Vector2 position() const { return {x, y}; }
  [[nodiscard]] constexpr Vector2 size() const { return {width, height}; }
  [[nodiscard]] constexpr Vector2 min() const { return {x, y}; }
  [[nodiscard]] constexpr Vector2 max() const { return {x + width, y + height}; }
  [[nodiscard]] constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }
  [[nodiscard]] constexpr bool Contains(Vector2 p) const {
    // The far edges are excluded, so a point on the border of two adjacent rectangles belongs to
    // one of them. A zero or negative size contains nothing.
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
  constexpr bool operator==(const Rect&) const = default;
  // The engine's text form: "(x:0.00, y:0.00, width:720.00, height:1280.00)".
  [[nodiscard]] std::string ToString() const {
    char text[160];
    // snprintf cuts the text to fit the buffer and still terminates it, even for huge floats.
    std::snprintf(text, sizeof text, "(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", static_cast<double>(x),
                  static_cast<double>(y), static_cast<double>(width), static_cast<double>(height));
    return text;
  }
};

inline std::ostream& operator<<(std::ostream& o, const Rect& r) {
  // Uses the stream's own precision, so 0.5 prints as 0.5 here but as 0.50 in ToString.
  return o << "(x:" << r.x << ", y:" << r.y << ", width:" << r.width << ", height:" << r.height << ')';
}

}  // namespace Stage
