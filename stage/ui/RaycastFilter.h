#pragma once
// A component that narrows where the graphic on its object can be hit: shaped buttons,
// see-through holes. A point already inside the graphic's rectangle still misses when a filter
// on the object says so.
#include "stage/math/Vector.h"

namespace Stage {

class Camera;

class RaycastFilter {
 public:
  virtual ~RaycastFilter() = default;
  [[nodiscard]] virtual bool IsRaycastLocationValid(Vector2 screenPoint, const Camera* eventCamera) const = 0;
};

}  // namespace Stage
