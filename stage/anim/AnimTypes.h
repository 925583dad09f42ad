#pragma once
// Registers the animation types, so that files may name them before any code uses them.
namespace Stage {
void RegisterAnimTypes();
}
