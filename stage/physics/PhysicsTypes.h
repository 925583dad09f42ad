#pragma once

namespace Stage {

// Makes the collider component types known by name (template and scene files).
void RegisterPhysicsTypes();

}  // namespace Stage
