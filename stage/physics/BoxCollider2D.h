#pragma once
// A rectangle centred on the collider's offset.
#include "stage/physics/Collider2D.h"

namespace Stage {

class BoxCollider2D : public Collider2D {
 public:
  static constexpr const char* kTypeName = "BoxCollider2D";
  static void Reflect(TypeBuilder<BoxCollider2D>& t);

  Vector2 size{1, 1};  // in local units

  [[nodiscard]] bool ContainsLocalPoint(Vector2 local) const override;
};

}  // namespace Stage
