#pragma once
// The overlap rectangle of a tile: `size` around the object's local origin, its corners
// following the object's whole transform (rotated tiles and scaled layers included).
#include <cstdint>

#include "game/core/geometry/ObbShape.h"
#include "stage/core/Behaviour.h"
#include "stage/math/Color.h"
#include "stage/math/Vector.h"
#include "stage/reflect/TypeRegistry.h"

namespace Framework {

class Obb : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "Obb";
  static void Reflect(Stage::TypeBuilder<Obb>& t);

  Stage::Vector2 size{};
  bool enableDebug = false;
  std::int32_t debug_axisIndex = 0;
  std::int32_t mDebugInternalAxisIndex = 0;
  Stage::Color gizmosColor{0, 0.542f, 1, 1};

  // True when the two rectangles overlap, touching included.
  [[nodiscard]] bool Intersects(const Obb& other);
  // True when `axis` (a unit vector) separates rectangles `x` and `y`.
  [[nodiscard]] bool ProjectionIsNotIntersect(const Obb& x, const Obb& y, Stage::Vector2 axis);

  // The corners now, in world space.
  [[nodiscard]] ObbCorners Corners() const;

 private:
  bool ProjectionIsNotIntersect(const ObbCorners& x, const ObbCorners& y, Stage::Vector2 axis);
};

}  // namespace Framework
