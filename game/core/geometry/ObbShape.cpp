/*
 * Decides whether two rectangles overlap by projecting both onto their edge directions: one axis
 * with a gap between the projections is enough to part them. ObbAxes supplies the axes, and the
 * projecting and comparing are left to the shared inline functions.
 */
#include "game/core/geometry/ObbShape.h"

#include "game/core/geometry/ObbArithmetic.h"

#include <algorithm>
#include <cmath>

namespace Framework {
namespace {

constexpr float kShortest = 1e-5f;

Stage::Vector2 UnitOrZero(Stage::Vector2 v) {
  const float length = v.Magnitude();
  // A zero axis projects finite corners to 0, so the ranges touch and this axis separates nothing.
  return length > kShortest ? v / length : Stage::Vector2{};
}

}  // namespace

std::array<Stage::Vector2, 4> ObbAxes(const ObbCorners& self, const ObbCorners& other) {
  return {UnitOrZero(self.p[1] - self.p[0]), UnitOrZero(self.p[3] - self.p[0]), UnitOrZero(other.p[1] - other.p[0]),
          UnitOrZero(other.p[3] - other.p[0])};
}

bool IsDegenerate(const ObbCorners& box) {
  // Negated comparisons make a NaN length count as degenerate too.
  return !((box.p[1] - box.p[0]).Magnitude() > kShortest) || !((box.p[3] - box.p[0]).Magnitude() > kShortest);
}

ObbProjection Project(const ObbCorners& box, Stage::Vector2 axis) { return ProjectCorners(box, axis); }

bool Separates(ObbProjection x, ObbProjection y) { return RangesApart(x, y); }

bool ObbIntersects(const ObbCorners& self, const ObbCorners& other) {
  bool separated = false;
  for (const auto& axis : ObbAxes(self, other))
    separated = Separates(Project(self, axis), Project(other, axis)) || separated;
  return !separated;
}

}  // namespace Framework
