#pragma once

namespace Stage {

// Makes the user-interface component types (and the drawing and collider ones) known by name, so
// template and scene files can use them before any code has.
void RegisterUiTypes();

}  // namespace Stage
