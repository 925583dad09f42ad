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
  // The tool with a preview picture for every layer the level uses (up to kMostLayers).
  [[nodiscard]] Game::Korrow::LevelDataHelper& ToolFor(const Game::Korrow::LevelData& level);

  // Layers beyond this many have no picture: such a level is a broken scene to the tool.
  static constexpr int kMostLayers = 1024;

 private:
  std::unique_ptr<Stage::App> app_;
  Stage::Ref<Game::Korrow::LevelDataHelper> tool_;
};

}  // namespace Levels
