/*
 * Touches TypeOf for each collider type, which makes it known by name.
 */
#include "stage/physics/PhysicsTypes.h"

#include "stage/physics/BoxCollider2D.h"

namespace Stage {

void RegisterPhysicsTypes() {
  (void)TypeOf<Collider2D>();
  (void)TypeOf<BoxCollider2D>();
}

}  // namespace Stage
