#pragma once
// The splash scene's component and the game's frame loop: starts the platform services and
// the Lua host, then forwards every frame, late frame and pause change to the scripts.
#include "framework/pattern/Singleton.h"

namespace Game::Managers {

class GameManager : public Framework::Pattern::Singleton::SingletonBehavior<GameManager> {
 public:
  static constexpr const char* kTypeName = "Game.Managers.GameManager";
  static void Reflect(Stage::TypeBuilder<GameManager>& t) { t.Base<Stage::Behaviour>(); }

  void Update() override;
  void LateUpdate() override;
  void OnApplicationPause(bool paused) override;

 protected:
  void OnInit() override;
  void OnRelease() override;
};

}  // namespace Game::Managers
