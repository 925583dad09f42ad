#pragma once
// Which way a slider or scroll bar grows: the axis it moves along and whether it runs backwards.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "stage/math/Vector.h"
#include "stage/reflect/Codec.h"

namespace Stage {

enum class SlideDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

template <>
struct EnumNames<SlideDirection> {
  static std::vector<std::pair<std::string, std::int64_t>> Get() {
    return {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}};
  }
};

[[nodiscard]] constexpr bool IsVertical(SlideDirection d) {
  return d == SlideDirection::BottomToTop || d == SlideDirection::TopToBottom;
}
[[nodiscard]] constexpr bool IsReversed(SlideDirection d) {
  return d == SlideDirection::RightToLeft || d == SlideDirection::TopToBottom;
}
[[nodiscard]] constexpr float AlongAxis(Vector2 v, SlideDirection d) { return IsVertical(d) ? v.y : v.x; }
constexpr void SetAlongAxis(Vector2& v, SlideDirection d, float value) { (IsVertical(d) ? v.y : v.x) = value; }

}  // namespace Stage
