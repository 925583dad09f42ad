#pragma once
// The game-play scene of the game's content, headless on the manual clock and the null back
// end, for play-testing: the content is built into bundles once, then each scene starts the
// asset service on them and loads "Assets/Scenes/Game.scene.json" as the game does.
#include <filesystem>
#include <memory>
#include <string>

#include "game/core/manager/LevelManager.h"
#include "stage/time/App.h"

namespace Levels {

// A scratch folder of its own, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Builds the content folder `source` (with its recipe) into `out`; an error text, empty when built.
[[nodiscard]] std::string BuildPlayContent(const std::filesystem::path& source, const std::filesystem::path& out);

// The project's own content folder, the default for the tool.
[[nodiscard]] std::filesystem::path DefaultContentFolder();

class PlayScene {
 public:
  // Opens the content built into `content`, writing its data under `data`.
  PlayScene(const std::filesystem::path& content, const std::filesystem::path& data);
  ~PlayScene();
  PlayScene(const PlayScene&) = delete;
  PlayScene& operator=(const PlayScene&) = delete;

  // Empty when the scene is up with a prepared level manager.
  [[nodiscard]] const std::string& error() const { return error_; }
  [[nodiscard]] Stage::App& app() { return *app_; }
  // The scene's level manager; none when the scene did not load.
  [[nodiscard]] Game::Korrow::LevelManager* manager() const { return Game::Korrow::LevelManager::Instance(); }

 private:
  std::unique_ptr<Stage::App> app_;
  std::string error_;
};

}  // namespace Levels
