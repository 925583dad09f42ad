/*
 * Holds a list of registered colliders and answers queries by walking all of it. Both queries skip
 * empty refs, inactive colliders and layers outside the mask, then leave the geometry to the
 * collider itself.
 */
#include "stage/physics/Physics2D.h"

#include <algorithm>

#include "stage/core/SceneObject.h"
#include "stage/physics/Collider2D.h"

namespace Stage {
namespace {

bool InMask(const Collider2D& collider, int layerMask) {
  const int layer = collider.sceneObject().layer();
  // The range check must come first, as shifting by a negative or too large count is undefined.
  // Layer 3 tests the bit with value 8.
  return layer >= 0 && layer < 32 && (layerMask & (1 << layer)) != 0;
}

}  // namespace

void Physics2D::Add(Collider2D& collider) {
  // Adding a collider twice keeps one entry, so no query reports it twice.
  if (std::find(colliders_.begin(), colliders_.end(), Ref<Collider2D>(collider)) == colliders_.end())
    colliders_.emplace_back(collider);
}

void Physics2D::Remove(Collider2D& collider) {
  // Also sweeps out refs that have become empty.
  std::erase_if(colliders_, [&collider](const Ref<Collider2D>& c) { return !c || c.get() == &collider; });
}

std::vector<RaycastHit2D> Physics2D::GetRayIntersectionAll(const Ray& ray, float maxDistance, int layerMask) const {
  std::vector<RaycastHit2D> hits;
  for (const auto& ref : colliders_) {
    Collider2D* collider = ref.get();
    if (!collider || !collider->isActiveAndEnabled() || !InMask(*collider, layerMask)) continue;
    const auto distance = collider->Raycast(ray);
    if (!distance || *distance > maxDistance) continue;
    hits.push_back({.collider = ref, .point = ray.GetPoint(*distance), .distance = *distance});
  }
  // A stable sort keeps list order for equal distances.
  std::stable_sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.distance < b.distance; });
  return hits;
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vector3 world, int layerMask) const {
  std::vector<Collider2D*> found;
  for (const auto& ref : colliders_) {
    Collider2D* collider = ref.get();
    if (collider && collider->isActiveAndEnabled() && InMask(*collider, layerMask) && collider->OverlapPoint(world))
      found.push_back(collider);
  }
  return found;
}

}  // namespace Stage
