/*
 * Turns a tile's size and transform into four world corners and tests two such rectangles with the
 * shared axis and projection helpers. Intersects takes both sets of corners once, then checks each
 * axis through the private overload, which can also log one chosen axis through the counter
 * mDebugInternalAxisIndex.
 */
#include "game/core/geometry/Obb.h"

#include "stage/core/Transform.h"
#include "stage/log/Log.h"
#include "stage/time/Time.h"

namespace Framework {

void Obb::Reflect(Stage::TypeBuilder<Obb>& t) {
  t.Base<Stage::Behaviour>()
      .Field("size", &Obb::size)
      .Field("enableDebug", &Obb::enableDebug)
      .Field("debug_axisIndex", &Obb::debug_axisIndex)
      .Field("mDebugInternalAxisIndex", &Obb::mDebugInternalAxisIndex)
      .Field("gizmosColor", &Obb::gizmosColor);
}

ObbCorners Obb::Corners() const {
  const Stage::Matrix4x4 toWorld = transform().localToWorldMatrix();
  const float hw = size.x / 2;
  const float hh = size.y / 2;
  // The order runs around the rectangle, so corners 1 and 3 are the neighbours of corner 0;
  // ObbAxes relies on that to find the edges.
  const Stage::Vector3 local[4] = {{-hw, -hh, 0}, {hw, -hh, 0}, {hw, hh, 0}, {-hw, hh, 0}};
  ObbCorners corners;
  for (std::size_t i = 0; i < 4; ++i) corners.p[i] = Stage::Vector2(toWorld.MultiplyPoint(local[i]));
  return corners;
}

bool Obb::Intersects(const Obb& other) {
  const ObbCorners self = Corners();
  const ObbCorners them = other.Corners();
  mDebugInternalAxisIndex = 0;
  bool separated = false;
  // The call stands left of || so that it runs even after a separating axis is found; otherwise
  // the debug counter would stop before the later axes.
  for (const auto& axis : ObbAxes(self, them)) separated = ProjectionIsNotIntersect(self, them, axis) || separated;
  return !separated;
}

bool Obb::ProjectionIsNotIntersect(const Obb& x, const Obb& y, Stage::Vector2 axis) {
  return ProjectionIsNotIntersect(x.Corners(), y.Corners(), axis);
}

bool Obb::ProjectionIsNotIntersect(const ObbCorners& x, const ObbCorners& y, Stage::Vector2 axis) {
  const ObbProjection px = Project(x, axis);
  const ObbProjection py = Project(y, axis);
  const bool separated = Separates(px, py);
  if (enableDebug) {
    // Within Intersects, indices 0 and 1 are this rectangle's edge directions, 2 and 3 the
    // other's. The counter advances only while enableDebug is set.
    if (mDebugInternalAxisIndex == debug_axisIndex) {
      const std::string frame = " frame count: " + std::to_string(Stage::Time::frameCount());
      auto line = [&](const char* condition, bool value) {
        Stage::Log::Info(std::string(condition) + (value ? "True" : "False") + frame);
      };
      line("(yMin >= xMin && yMin <= xMax): ", py.min >= px.min && py.min <= px.max);
      line("(yMax >= xMin && yMax <= xMax): ", py.max >= px.min && py.max <= px.max);
      line("(xMin >= yMin && xMin <= yMax): ", px.min >= py.min && px.min <= py.max);
      line("(xMax >= yMin && xMax <= yMax): ", px.max >= py.min && px.max <= py.max);
    }
    ++mDebugInternalAxisIndex;
  }
  return separated;
}

}  // namespace Framework
