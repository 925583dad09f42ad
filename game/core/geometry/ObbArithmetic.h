#pragma once
// The arithmetic of the separating-axis test, inline for the coverage broad phase, which
// runs it for every candidate pair; Project and Separates are these same functions, so the
// component and the broad phase decide every pair alike.
#include <algorithm>
#include <cstddef>

#include "game/core/geometry/ObbShape.h"

namespace Framework {

[[nodiscard]] inline ObbProjection ProjectCorners(const ObbCorners& box, Stage::Vector2 axis) {
  ObbProjection range{};
  for (std::size_t i = 0; i < 4; ++i) {
    // For a unit axis the signed length of the vector projection is the dot product.
    const float s = box.p[i].x * axis.x + box.p[i].y * axis.y;
    range.min = i == 0 ? s : std::min(range.min, s);
    range.max = i == 0 ? s : std::max(range.max, s);
  }
  return range;
}

[[nodiscard]] inline bool RangesApart(ObbProjection x, ObbProjection y) {
  // Two ordered ranges (NaN never compares, so this also rules it out) overlap exactly when
  // each starts before the other ends: the four tests below then agree with these two.
  if ((x.min <= x.max) & (y.min <= y.max)) return !((y.min <= x.max) & (x.min <= y.max));
  const bool overlap = (y.min >= x.min && y.min <= x.max) || (y.max >= x.min && y.max <= x.max) ||
                       (x.min >= y.min && x.min <= y.max) || (x.max >= y.min && x.max <= y.max);
  return !overlap;
}

}  // namespace Framework
