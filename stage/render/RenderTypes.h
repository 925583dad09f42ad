#pragma once

namespace Stage {

// Makes the drawing component types known by name (template and scene files).
void RegisterRenderTypes();

}  // namespace Stage
