/*
 * Sets up the engine to play built content without drawing. BuildPlayContent checks the source
 * folder and builds it once; each PlayScene then points the process-wide paths at the result,
 * opens the game scene and prepares its level manager. Failures come back as text, so callers must
 * read error() before they use the manager.
 */
#include "apps/levels/PlayScene.h"

#include <unistd.h>

#include <atomic>

#include "apps/content/ContentBuild.h"
#include "game/core/sim/GamePlayScene.h"
#include "stage/paths/Paths.h"
#include "stage/prefs/Prefs.h"
#include "stage/render/RenderSystem.h"

namespace fs = std::filesystem;
using Game::Korrow::LevelManager;

namespace Levels {
namespace {

constexpr const char* kGameScene = "Assets/Scenes/Game.scene.json";

}  // namespace

ScratchFolder::ScratchFolder() {
  static std::atomic<int> counter{0};
  // The process id keeps tools running at once apart, the counter keeps the folders of one process
  // apart. A folder left by an ended process with the same id is cleared first.
  path_ = fs::temp_directory_path() / ("korrow-levels-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::error_code ignored;
  fs::remove_all(path_, ignored);
  fs::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

fs::path DefaultContentFolder() { return fs::path(KORROW_SOURCE_DIR) / "content"; }

std::string BuildPlayContent(const fs::path& source, const fs::path& out) {
  if (!fs::is_regular_file(source / "recipe.json"))
    return source.string() + ": no recipe.json here; --content names the game's content folder";
  if (!fs::is_regular_file(source / kGameScene)) return source.string() + ": no " + kGameScene + " here";
  const auto built = Content::BuildContent({source, out, {}});
  return built.error.empty() ? "" : source.string() + ": " + built.error;
}

PlayScene::PlayScene(const fs::path& content, const fs::path& data) {
  Stage::Paths paths{data / "data", content, data / "cache", data / "app"};
  Stage::Paths::SetCurrent(paths);
  paths.CreateWritableFolders();
  Stage::Prefs::CloseShared();

  app_ = std::make_unique<Stage::App>();
  error_ = Game::Korrow::Sim::OpenGamePlayScene(*app_);
  // app_ stays set on this path, so app() can still be called on a scene that failed to open.
  if (!error_.empty()) return;
  // Nobody watches the runs: the frames are not drawn.
  app_->Module<Stage::RenderSystem>().drawFrames = false;
  LevelManager* levelManager = manager();
  if (levelManager) levelManager->Prepare();
  if (!levelManager || !levelManager->IsPrepared()) error_ = "the level manager could not be prepared";
}

PlayScene::~PlayScene() {
  // The app goes first, so nothing it does while shutting down comes after the close.
  app_.reset();
  Stage::Prefs::CloseShared();
}

}  // namespace Levels
