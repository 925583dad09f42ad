#pragma once
// The authoring scene the level tool works in: a running app, the tile template and the
// tool's root with its LevelDataHelper.
#include <memory>

#include "game/core/analysis/LevelDataHelper.h"
#include "stage/time/App.h"

namespace Levels {

class AuthoringScene {
 public:
  AuthoringScene();
  ~AuthoringScene();
  AuthoringScene(const AuthoringScene&) = delete;
  AuthoringScene& operator=(const AuthoringScene&) = delete;

  [[nodiscard]] Game::Korrow::LevelDataHelper& tool() { return *tool_.get(); }

 private:
  std::unique_ptr<Stage::App> app_;
  Stage::Ref<Game::Korrow::LevelDataHelper> tool_;
};

}  // namespace Levels
