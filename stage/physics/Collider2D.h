#pragma once
// A flat shape in its object's local x-y plane that queries can hit: pointer rays from a
// camera (the event system's raycast targets outside canvases) and world points. A collider
// takes part while its object is active and it is enabled.
#include <optional>

#include "stage/core/Behaviour.h"
#include "stage/math/Vector.h"
#include "stage/reflect/TypeRegistry.h"
#include "stage/render/Camera.h"

namespace Stage {

class Collider2D : public Behaviour {
 public:
  static constexpr const char* kTypeName = "Collider2D";
  static void Reflect(TypeBuilder<Collider2D>& t);

  Vector2 offset;  // of the shape's centre from the object's origin, in local units

  // Whether a point of the object's local plane lies on the shape (edges included).
  [[nodiscard]] virtual bool ContainsLocalPoint(Vector2 local) const = 0;
  // Whether a world point, projected along the object's forward axis, lies on the shape.
  [[nodiscard]] bool OverlapPoint(Vector3 world) const;
  // Where the ray meets the shape: the distance along the ray, none when it misses or runs
  // parallel to the shape's plane.
  [[nodiscard]] std::optional<float> Raycast(const Ray& ray) const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace Stage
