#pragma once
// Screen points against rectangles: where a tap lands in a rectangle's own space and whether
// it lands inside. A null camera means a screen-space overlay (world units are pixels).
#include "stage/math/Vector.h"
#include "stage/render/Camera.h"

namespace Stage {

class RectTransform;

class RectTransformUtility {
 public:
  // The ray through a screen point: from the camera, or straight into the screen.
  [[nodiscard]] static Ray ScreenPointToRay(const Camera* camera, Vector2 screenPoint);
  [[nodiscard]] static Vector2 WorldToScreenPoint(const Camera* camera, Vector3 world);
  // Where the ray through the point meets the rectangle's plane; false when it never does.
  [[nodiscard]] static bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                               const Camera* camera, Vector3& world);
  // The same point in the rectangle's local space (its pivot is the origin).
  [[nodiscard]] static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                               const Camera* camera, Vector2& local);
  [[nodiscard]] static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint,
                                                         const Camera* camera = nullptr);
};

}  // namespace Stage
