#pragma once
// An oriented rectangle by its four world corners, and the separating-axis overlap test on
// the rectangles' own edge directions. Shared by the component and the coverage broad phase,
// so both decide every pair with the same arithmetic.
#include <array>

#include "stage/math/Vector.h"

namespace Framework {

struct ObbCorners {
  // P0 (-w/2,-h/2), P1 (+w/2,-h/2), P2 (+w/2,+h/2), P3 (-w/2,+h/2), in world space.
  std::array<Stage::Vector2, 4> p{};
};

struct ObbProjection {
  float min = 0;
  float max = 0;
};

// The four test axes in the order they are tried: this P0→P1, this P0→P3, other P0→P1, other P0→P3.
[[nodiscard]] std::array<Stage::Vector2, 4> ObbAxes(const ObbCorners& self, const ObbCorners& other);
// Smallest and largest scalar projection of the corners onto a unit axis.
[[nodiscard]] ObbProjection Project(const ObbCorners& box, Stage::Vector2 axis);
// True when the projections on `axis` are apart (touching does not separate).
[[nodiscard]] bool Separates(ObbProjection x, ObbProjection y);
// True when an edge is too short to give a test axis: such a box is not bounded by the
// test (two of them overlap wherever they are), so no broad phase may skip it.
[[nodiscard]] bool IsDegenerate(const ObbCorners& box);
// True when the rectangles overlap, touching included; every axis is evaluated.
[[nodiscard]] bool ObbIntersects(const ObbCorners& self, const ObbCorners& other);

}  // namespace Framework
