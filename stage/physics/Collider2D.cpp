/*
 * Turns world-space queries into tests in the collider's local x-y plane: Raycast and OverlapPoint
 * both end in the derived shape's ContainsLocalPoint. OnEnable and OnDisable enter the collider in
 * the Physics2D module and take it out again.
 */
#include "stage/physics/Collider2D.h"

#include <cmath>

#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "stage/physics/Physics2D.h"
#include "stage/time/App.h"

namespace Stage {

void Collider2D::Reflect(TypeBuilder<Collider2D>& t) { t.Base<Behaviour>().Field("offset", &Collider2D::offset); }

bool Collider2D::OverlapPoint(Vector3 world) const {
  const Vector3 local = transform().InverseTransformPoint(world);
  return ContainsLocalPoint({local.x, local.y});
}

std::optional<float> Collider2D::Raycast(const Ray& ray) const {
  const Transform& t = transform();
  const Vector3 normal = t.forward();
  const float facing = Vector3::Dot(ray.direction, normal);
  constexpr float kParallel = 1e-6f;
  // Dividing by a facing near zero would give a huge or infinite distance. Only its size is
  // tested, so the shape can be hit from both sides.
  if (std::fabs(facing) < kParallel) return std::nullopt;
  const float distance = Vector3::Dot(t.position() - ray.origin, normal) / facing;
  // Written as !(>= 0) so that NaN is rejected along with planes behind the ray's origin.
  if (!(distance >= 0) || !std::isfinite(distance)) return std::nullopt;
  const Vector3 local = t.InverseTransformPoint(ray.GetPoint(distance));
  if (!ContainsLocalPoint({local.x, local.y})) return std::nullopt;
  return distance;
}

void Collider2D::OnEnable() { App::Current().Module<Physics2D>().Add(*this); }
void Collider2D::OnDisable() { App::Current().Module<Physics2D>().Remove(*this); }

}  // namespace Stage
