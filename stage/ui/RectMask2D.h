#pragma once
// Clips everything below it to its rectangle: graphics draw only inside it, and a pointer
// outside it hits nothing below it. Masks inside masks clip to the overlap. The rectangle is
// taken on screen, as the box around its corners (a rotated mask clips to that box).
#include "stage/core/Behaviour.h"
#include "stage/math/Rect.h"
#include "stage/math/Vector.h"
#include "stage/reflect/TypeRegistry.h"

namespace Stage {

class Camera;
class RectTransform;

class RectMask2D : public Behaviour {
 public:
  static constexpr const char* kTypeName = "RectMask2D";
  static void Reflect(TypeBuilder<RectMask2D>& t);

  // Insets of the clipping rectangle from the object's rectangle (left, bottom, right, top),
  // in its own units; negative values widen it.
  Vector4 padding{};

  [[nodiscard]] RectTransform* rectTransform() const;
  // The clipping rectangle in screen pixels as seen through `camera` (null for overlays).
  [[nodiscard]] Rect ScreenRect(const Camera* camera) const;
  // Whether a screen point lies inside the clipping rectangle.
  [[nodiscard]] bool IsRaycastLocationValid(Vector2 screenPoint, const Camera* camera) const;

  void Awake() override;
};

// The overlap of two rectangles; empty (zero size) when they do not meet.
[[nodiscard]] Rect Intersection(Rect a, Rect b);

}  // namespace Stage
