#pragma once
// The development entry: starts the asset service in development mode and nothing else.
#include "framework/optimizer/SuperBehaviour.h"
#include "stage/core/Behaviour.h"

namespace Game::Korrow {

class Startup final : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "Game.Korrow.Startup";
  static void Reflect(Stage::TypeBuilder<Startup>& t) { t.Base<Stage::Behaviour>(); }
  void Start() override;
};

}  // namespace Game::Korrow
