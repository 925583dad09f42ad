/*
 * Projects the padded rectangle to the screen and accepts raycast points that fall inside the
 * result. Nothing is kept between calls, so a move or a padding change counts at the next query.
 */
#include "stage/ui/RectMask2D.h"

#include <algorithm>

#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"
#include "stage/ui/RectTransformUtility.h"

namespace Stage {

void RectMask2D::Reflect(TypeBuilder<RectMask2D>& t) { t.Base<Behaviour>().Field("padding", &RectMask2D::padding); }

RectTransform* RectMask2D::rectTransform() const { return sceneObject().rectTransform(); }

Rect RectMask2D::ScreenRect(const Camera* camera) const {
  const RectTransform* rect = rectTransform();
  if (!rect) return {};
  const Rect local = rect->rect();
  // Padding x and y push in the low edges, z and w the high ones: width 100 with x 10 and z 20
  // leaves 70.
  const float x0 = local.x + padding.x, y0 = local.y + padding.y;
  const float x1 = local.x + local.width - padding.z, y1 = local.y + local.height - padding.w;
  if (x1 <= x0 || y1 <= y0) return {};
  const Matrix4x4 toWorld = rect->localToWorldMatrix();
  const Vector3 corners[4] = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
  // The first corner replaces these zeros, so the screen origin never stretches the box. A rotated
  // rectangle yields its upright bounding box, which is larger than the rectangle itself.
  Vector2 lo{0, 0}, hi{0, 0};
  for (int k = 0; k < 4; ++k) {
    const Vector2 p = RectTransformUtility::WorldToScreenPoint(camera, toWorld.MultiplyPoint(corners[k]));
    lo = k == 0 ? p : Vector2{std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = k == 0 ? p : Vector2{std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool RectMask2D::IsRaycastLocationValid(Vector2 screenPoint, const Camera* camera) const {
  return ScreenRect(camera).Contains(screenPoint);
}

void RectMask2D::Awake() { sceneObject().GetOrAddComponent<RectTransform>(); }

// Spans 0 to 10 and 6 to 16 share 6 to 10, width 4; rectangles that merely touch give an empty
// Rect.
Rect Intersection(Rect a, Rect b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  if (x1 <= x0 || y1 <= y0) return {};
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace Stage
