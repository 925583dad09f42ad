/*
 * Tests a local point against an offset rectangle; absolute half sizes let a negative size cover
 * the same area.
 */
#include "stage/physics/BoxCollider2D.h"

#include <cmath>

namespace Stage {

void BoxCollider2D::Reflect(TypeBuilder<BoxCollider2D>& t) { t.Base<Collider2D>().Field("size", &BoxCollider2D::size); }

bool BoxCollider2D::ContainsLocalPoint(Vector2 local) const {
  return std::fabs(local.x - offset.x) <= std::fabs(size.x) / 2 &&
         std::fabs(local.y - offset.y) <= std::fabs(size.y) / 2;
}

}  // namespace Stage
