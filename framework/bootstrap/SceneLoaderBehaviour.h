#pragma once
// Loads a named scene on its first frame, or after a delay.
#include <string>

#include "stage/core/Behaviour.h"

namespace Game::Gadget {

class SceneLoaderBehaviour final : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "Game.Gadget.SceneLoaderBehaviour";
  static void Reflect(Stage::TypeBuilder<SceneLoaderBehaviour>& t);

  std::string scene;  // handed unchanged to the asset service
  float delay = 0;

  void Start() override;
  void LoadScene();
};

}  // namespace Game::Gadget
