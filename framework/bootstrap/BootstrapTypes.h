#pragma once

namespace Game {

// Makes the start-up components known by name to scene files.
void RegisterBootstrapTypes();

}  // namespace Game
