#pragma once
// The components of the game-play scene, known to the registry before the scene is read.

namespace Game::Korrow {

void RegisterGameTypes();

}  // namespace Game::Korrow
