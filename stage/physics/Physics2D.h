#pragma once
// The colliders taking part now (enabled, on active objects) and the queries against them.
#include <vector>

#include "stage/math/Vector.h"
#include "stage/object/Ref.h"
#include "stage/render/Camera.h"
#include "stage/time/App.h"

namespace Stage {

class Collider2D;

struct RaycastHit2D {
  Ref<Collider2D> collider;
  Vector3 point;  // where the ray met the shape, in world space
  float distance = 0;
};

class Physics2D final : public AppModule {
 public:
  explicit Physics2D(App& /*app*/) {}

  // Colliders register while they take part.
  void Add(Collider2D& collider);
  void Remove(Collider2D& collider);

  // Every collider the ray meets within `maxDistance` whose object's layer is in `layerMask`
  // (one bit per layer), nearest first; equally near ones in order of enabling.
  [[nodiscard]] std::vector<RaycastHit2D> GetRayIntersectionAll(const Ray& ray, float maxDistance,
                                                                int layerMask = -1) const;
  // Every collider on which the world point lies, in order of enabling.
  [[nodiscard]] std::vector<Collider2D*> OverlapPointAll(Vector3 world, int layerMask = -1) const;

 private:
  std::vector<Ref<Collider2D>> colliders_;
};

}  // namespace Stage
