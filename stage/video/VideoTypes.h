#pragma once
// Registers the video player, so that files may name it before any code uses it.
namespace Stage {
void RegisterVideoTypes();
}
