#pragma once
// The game-play scene as the game opens it, headless: the null back end on a 1080 x 1920
// screen, input and the event system, the game's component types, the asset service on the
// content the current paths point at, the tile art's bundle loaded ahead (it holds the
// scene's materials) and then "Assets/Scenes/Game.scene.json".
#include <string>

#include "stage/time/App.h"

namespace Game::Korrow::Sim {

// Steps `app` on the manual clock until the scene's level manager is up; an error text,
// empty then.
[[nodiscard]] std::string OpenGamePlayScene(Stage::App& app);

}  // namespace Game::Korrow::Sim
