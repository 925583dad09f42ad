/*
 * Casts a ray through a screen point onto a rectangle's plane and tests the hit in the rectangle's
 * own space. The queries build on one another: containment asks for the local point, that asks for
 * the world point, and that asks for the ray, so a ray that misses the plane comes back as false
 * through the whole chain.
 */
#include "stage/ui/RectTransformUtility.h"

#include <cmath>

#include "stage/core/RectTransform.h"

namespace Stage {

Ray RectTransformUtility::ScreenPointToRay(const Camera* camera, Vector2 screenPoint) {
  if (camera) return camera->ScreenPointToRay({screenPoint.x, screenPoint.y, 0});
  return {{screenPoint.x, screenPoint.y, 0}, Vector3::forward()};
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* camera, Vector3 world) {
  if (!camera) return {world.x, world.y};
  const Vector3 screen = camera->WorldToScreenPoint(world);
  return {screen.x, screen.y};
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              const Camera* camera, Vector3& world) {
  const Ray ray = ScreenPointToRay(camera, screenPoint);
  const Vector3 normal = rect.rotation() * Vector3{0, 0, -1};
  const float facing = Vector3::Dot(ray.direction, normal);
  if (std::fabs(facing) < 1e-6f) return false;  // the rectangle is seen edge-on
  // Solves for the distance t at which origin + t * direction lies in the plane. With direction
  // (0,0,1), origin z 0 and an unrotated rectangle at z 5, normal is (0,0,-1), facing is -1 and t
  // is -5 / -1 = 5. The output is written only after every test has passed, so a miss leaves it
  // untouched.
  const float distance = Vector3::Dot(rect.position() - ray.origin, normal) / facing;
  // An overlay projects straight, from either side; a camera sees only what lies ahead.
  if (camera && distance < 0) return false;
  world = ray.GetPoint(distance);
  return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              const Camera* camera, Vector2& local) {
  Vector3 world;
  if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
  const Vector3 p = rect.InverseTransformPoint(world);
  local = {p.x, p.y};
  return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint,
                                                        const Camera* camera) {
  Vector2 local;
  return ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local) && rect.rect().Contains(local);
}

}  // namespace Stage
