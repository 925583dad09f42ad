/*
 * Builds a small set of content bundles in a temporary folder, starts an app on them and opens the
 * game-play scene, then offers the steps by which tests play it. Load sets a level up, FlyIn
 * brings its tiles in, and taps go through the input module at a tile's screen point, so they take
 * the same way as a finger. Waiting means stepping the app by kFrame until a condition holds. The
 * tile and bar queries read the manager's and the bar's current lists.
 */
#include "GameScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "apps/content/ContentBuild.h"
#include "assets/service/Assets.h"
#include "game/core/board/BlockPool.h"
#include "game/core/sim/GamePlayScene.h"
#include "stage/assets/AssetSystem.h"
#include "stage/prefs/Prefs.h"
#include "stage/render/RenderSystem.h"
#include "stage/ui/Canvas.h"
#include "stage/ui/EventSystem.h"
#include "stage/ui/RectTransformUtility.h"
#include "stage/ui/UiTypes.h"
#include "tests/support/Files.h"
#include "ui/atlas/AtlasData.h"
#include "ui/atlas/UIMatReplacer.h"

namespace fs = std::filesystem;
using namespace Game::Korrow;

namespace GameTest {

namespace {

const fs::path kSource = KORROW_SOURCE_DIR;

// The demo game's scene and tile art, with the level fixtures, in bundles of their own.
constexpr const char* kRecipe = R"({"version": "1.0.0", "bundles": [
  {"name": "basic", "files": ["Assets/Res/0_basic/**"]},
  {"name": "scenes", "files": ["Assets/Scenes/Game.scene.json"], "dependencies": ["basic"]},
  {"name": "levels", "files": ["Assets/Res/3_level/*"]}]})";

}  // namespace

LevelData FixtureLevel(std::string_view name) {
  auto level = LevelData::LoadFromJson(Testing::ReadFile(kSource / "tests/game/core/manager/fixtures" / name));
  EXPECT_TRUE(level) << name << ": " << level.error();
  return level ? *level : LevelData{};
}

// paths_ is made from dir_, so dir_ has to stay declared before it.
GameScene::GameScene() : paths_(Stage::Paths::UnderRoot(dir_.path())) {
  Stage::Paths::SetCurrent(paths_);
  paths_.CreateWritableFolders();
  Stage::Prefs::CloseShared();

  const fs::path source = dir_ / "source";
  Testing::WriteFile(source / "recipe.json", kRecipe);
  const fs::path content = kSource / "content";
  fs::create_directories(source / "Assets/Scenes");
  // The copies below create their own target but no missing parents, so these folders must exist
  // first.
  fs::create_directories(source / "Assets/Res");
  fs::copy_file(content / "Assets/Scenes/Game.scene.json", source / "Assets/Scenes/Game.scene.json");
  fs::copy(content / "Assets/Res/0_basic", source / "Assets/Res/0_basic", fs::copy_options::recursive);
  fs::copy(kSource / "tests/game/core/manager/fixtures", source / "Assets/Res/3_level", fs::copy_options::recursive);
  // EXPECT and not ASSERT, since a fatal assertion returns from the function and cannot be used in
  // a constructor; a failed build is recorded and construction goes on.
  const auto built = Content::BuildContent({source, paths_.contentDir, {}});
  EXPECT_EQ(built.error, "");

  // Loads handed to other threads arrive in the next frame, however busy the machine is.
  app_ = std::make_unique<Stage::App>(Stage::AppOptions{.waitForDueWork = true});
  EXPECT_EQ(Game::Korrow::Sim::OpenGamePlayScene(*app_), "");
}

GameScene::~GameScene() {
  // Reset by hand so that the app shuts down before the shared preferences are closed; left to the
  // member destructors it would go after them. The temporary folder, declared first, goes last.
  app_.reset();
  Stage::Prefs::CloseShared();
}

LevelManager& GameScene::manager() {
  LevelManager* m = LevelManager::Instance();
  if (!m) throw std::runtime_error("the game-play scene has no level manager");
  return *m;
}

ClearBar& GameScene::bar() {
  ClearBar* b = manager().clearBar.get();
  if (!b) throw std::runtime_error("the level manager has no clear bar");
  return *b;
}

bool GameScene::Load(std::string_view level, int difficulty, int secDifficulty) {
  manager().Prepare();
  return manager().LoadData(FixtureLevel(level), difficulty, secDifficulty);
}

void GameScene::FlyIn() {
  bool ready = false;
  // Added before LevelStart so the event cannot be missed, and removed at the end because it
  // writes to a local. The wait uses EXPECT so that the removal is reached even when the fly-in
  // never gets ready.
  const auto token = manager().onReady.Add([&] { ready = true; });
  manager().LevelStart();
  EXPECT_TRUE(RunUntil([&] { return ready; }));
  manager().onReady.Remove(token);
}

void GameScene::Step(int frames) {
  for (int i = 0; i < frames; ++i) app_->Step(kFrame);
}

bool GameScene::RunUntil(const std::function<bool()>& done, int limit) {
  // The condition is tested before each step, so nothing runs if it already holds. It is asked
  // once more for the result and must bear repeated calls. The default limit of 2000 frames is
  // 31.25 s of game time.
  for (int i = 0; i < limit && !done(); ++i) {
    app_->Step(kFrame);
    std::this_thread::yield();
  }
  return done();
}

// Through the camera of the canvas the tile is drawn in, as a finger sees it.
Stage::Vector2 GameScene::ScreenPoint(const Block& tile) {
  const Stage::Camera* camera = nullptr;
  if (auto* canvas = tile.sceneObject().GetComponentInParent<Stage::Canvas>())
    camera = canvas->rootCanvas().eventCamera();
  return Stage::RectTransformUtility::WorldToScreenPoint(camera, tile.transform().position());
}

void GameScene::Tap(const Block& tile) {
  // Taken once, before the press, so the release comes at the same point even if the tile has
  // started to move by then.
  const Stage::Vector2 at = ScreenPoint(tile);
  input().Press(at.x, at.y);
  Step();
  input().Release(at.x, at.y);
  Step();
}

void GameScene::TapAndLand(const Block& tile) {
  Tap(tile);
  // A tile whose tap was refused has no move, so this returns at once.
  RunUntil([&] { return !tile.blockMover.HasMove(); });
}

std::vector<Block*> GameScene::FreeTiles() {
  std::vector<Block*> free;
  for (const auto& ref : manager().DeckBlocks())
    if (Block* tile = ref.get(); tile && tile->IsTopObj() && tile->IsInteractable()) free.push_back(tile);
  return free;
}

std::vector<Block*> GameScene::BoardTiles(int type) {
  std::vector<Block*> tiles;
  for (const auto& ref : manager().DeckBlocks())
    if (Block* tile = ref.get(); tile && tile->type == type) tiles.push_back(tile);
  return tiles;
}

std::vector<int> GameScene::BarTypes() {
  std::vector<int> types;
  for (const auto& ref : bar().CurrentList())
    if (const Block* tile = ref.get()) types.push_back(tile->type);
  return types;
}

void GameScene::Settle() {
  // The outcome is not checked: a bar that never comes to rest ends the wait at the frame limit
  // without a failure.
  RunUntil([&] {
    if (bar().IsRearranging()) return false;
    for (const auto& ref : bar().CurrentList())
      if (const Block* tile = ref.get(); tile && tile->blockMover.HasMove()) return false;
    return true;
  });
  Step(2);
}

}  // namespace GameTest
