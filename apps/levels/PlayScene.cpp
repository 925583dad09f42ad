#include "apps/levels/PlayScene.h"

#include <unistd.h>

#include <atomic>
#include <optional>

#include "apps/content/ContentBuild.h"
#include "assets/service/Assets.h"
#include "game/core/bar/ClearBar.h"
#include "game/core/board/Block.h"
#include "game/core/board/BlockPool.h"
#include "game/core/sim/PlayClock.h"
#include "stage/input/Input.h"
#include "stage/paths/Paths.h"
#include "stage/prefs/Prefs.h"
#include "stage/render/RenderSystem.h"
#include "stage/ui/EventSystem.h"
#include "stage/ui/UiTypes.h"
#include "ui/atlas/AtlasData.h"
#include "ui/atlas/UIMatReplacer.h"

namespace fs = std::filesystem;
using Game::Korrow::LevelManager;

namespace Levels {
namespace {

constexpr const char* kGameScene = "Assets/Scenes/Game.scene.json";

void RegisterGameTypes() {
  Stage::RegisterUiTypes();
  (void)Stage::TypeOf<LevelManager>();
  (void)Stage::TypeOf<Game::Korrow::ClearBar>();
  (void)Stage::TypeOf<Game::Korrow::Block>();
  (void)Stage::TypeOf<Game::Korrow::BlockPool>();
  (void)Stage::TypeOf<Framework::UIExt::UIMatReplacer>();
  Framework::UI::Atlas::RegisterAtlasTypes();
}

// Frames until `done` holds; false when it never does within the limit.
template <class F>
bool StepUntil(Stage::App& app, F done, int limit = 200000) {
  for (int i = 0; i < limit && !done(); ++i) app.Step(Game::Korrow::Sim::kSimFrame);
  return done();
}

}  // namespace

ScratchFolder::ScratchFolder() {
  static std::atomic<int> counter{0};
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
  app_->Module<Stage::RenderSystem>().UseNullBackend({.width = 1080, .height = 1920});
  (void)app_->Module<Stage::Input>();
  (void)app_->Module<Stage::EventSystem>();
  RegisterGameTypes();

  std::optional<std::string> started;
  hoard::Assets::Initialize([&](const std::string& error) { started = error; });
  if (!StepUntil(*app_, [&] { return started.has_value(); }) || !started->empty()) {
    error_ = "the asset service did not start on the built content: " + started.value_or("no answer");
    return;
  }
  // The scene's materials are in the tile art's bundle, loaded ahead as the game's preloading does.
  auto basic = hoard::Assets::LoadBundle("basic");
  if (!basic || !basic->error().empty()) {
    error_ = "the tile art did not load: " + (basic ? basic->error() : std::string("no request"));
    return;
  }
  auto scene = hoard::Assets::LoadSceneAsync(kGameScene, false);
  if (!StepUntil(*app_, [&] { return scene->isDone() && LevelManager::Instance(); }) || !scene->error().empty()) {
    error_ = std::string("the game-play scene did not load: ") + (scene->error().empty() ? "no level manager" : scene->error());
    return;
  }
  LevelManager* levelManager = manager();
  if (levelManager) levelManager->Prepare();
  if (!levelManager || !levelManager->IsPrepared()) error_ = "the level manager could not be prepared";
}

PlayScene::~PlayScene() {
  app_.reset();
  Stage::Prefs::CloseShared();
}

}  // namespace Levels
