#pragma once
// The game-play scene of the demo content, built into real bundles by the content builder and
// loaded through the asset service, on a headless 1080 x 1920 screen. Tests play it as a
// player would: pressing tiles at their screen positions on the manual clock.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "TempDir.h"
#include "game/core/bar/ClearBar.h"
#include "game/core/board/Block.h"
#include "game/core/manager/LevelManager.h"
#include "stage/input/Input.h"
#include "stage/log/Log.h"
#include "stage/paths/Paths.h"
#include "stage/time/App.h"
#include "tests/support/LogCapture.h"

namespace GameTest {

// Frames of 1/64 s: exact in binary, so timings add up without rounding.
inline constexpr double kFrame = 1.0 / 64;

using Testing::LogCapture;

// A level file of the test fixtures.
[[nodiscard]] Game::Korrow::LevelData FixtureLevel(std::string_view name);

class GameScene {
 public:
  GameScene();
  ~GameScene();
  GameScene(const GameScene&) = delete;
  GameScene& operator=(const GameScene&) = delete;

  [[nodiscard]] Stage::App& app() { return *app_; }
  [[nodiscard]] Game::Korrow::LevelManager& manager();
  [[nodiscard]] Game::Korrow::ClearBar& bar();
  [[nodiscard]] Stage::Input& input() { return app_->Module<Stage::Input>(); }

  // Prepares the manager and sets the level up (true when set-up succeeded).
  bool Load(std::string_view level, int difficulty, int secDifficulty = 0);
  // Starts the fly-in and plays until every tile has landed and onReady was raised.
  void FlyIn();

  void Step(int frames = 1);
  void RunFor(double seconds) { Step(static_cast<int>(seconds / kFrame + 0.5)); }
  // Steps until `done` holds (at most `limit` frames); whether it does.
  bool RunUntil(const std::function<bool()>& done, int limit = 2000);

  // The tile's centre on screen.
  [[nodiscard]] static Stage::Vector2 ScreenPoint(const Game::Korrow::Block& tile);
  // A finger down and up on the tile's centre, one frame each.
  void Tap(const Game::Korrow::Block& tile);
  // A tap, then frames until the tile has landed.
  void TapAndLand(const Game::Korrow::Block& tile);
  // Tiles on the board that take taps now.
  [[nodiscard]] std::vector<Game::Korrow::Block*> FreeTiles();
  // Board tiles of one type.
  [[nodiscard]] std::vector<Game::Korrow::Block*> BoardTiles(int type);
  [[nodiscard]] std::vector<int> BarTypes();
  // Waits until nothing in the bar flies or slides any more.
  void Settle();

 private:
  Testing::TempDir dir_;
  Stage::Paths paths_;
  std::unique_ptr<Stage::App> app_;
};

}  // namespace GameTest
