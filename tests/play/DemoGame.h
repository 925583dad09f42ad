#pragma once
// The demo game as the player runs it, inside the test: the content built from the project's
// content/ folder, the first scene, the asset service, the splash scene and the game's Lua
// scripts, on a headless phone screen and the manual clock. A test plays it as a player
// would: pressing buttons and tiles at their places on the screen.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/bar/ClearBar.h"
#include "game/core/board/Block.h"
#include "game/core/manager/LevelManager.h"
#include "stage/input/Input.h"
#include "stage/math/Rect.h"
#include "stage/math/Vector.h"
#include "stage/paths/Paths.h"
#include "stage/time/App.h"
#include "tests/support/TempDir.h"

namespace PlayTest {

// Frames of 1/32 s: exact in binary.
inline constexpr double kFrame = 1.0 / 32;

class DemoGame {
 public:
  // Builds the content; Start() opens the first scene and runs it up to the scripts.
  DemoGame();
  ~DemoGame();
  DemoGame(const DemoGame&) = delete;
  DemoGame& operator=(const DemoGame&) = delete;

  // Runs the player's frames until the game's scripts have started; an error text, or empty.
  [[nodiscard]] std::string Start();

  [[nodiscard]] Stage::App& app() { return *app_; }
  [[nodiscard]] Stage::Input& input() { return app_->Module<Stage::Input>(); }
  [[nodiscard]] const Stage::Paths& paths() const { return paths_; }
  [[nodiscard]] const std::filesystem::path& folder() const { return dir_.path(); }
  // Null until the game-play scene is there.
  [[nodiscard]] static Game::Korrow::LevelManager* manager();

  // The last frame as a PNG; an error text, or empty.
  [[nodiscard]] std::string Screenshot(const std::filesystem::path& file);

  // Runs Lua in the game's own state; the error text, or empty.
  [[nodiscard]] std::string Lua(std::string_view code);
  // A Lua expression's value as text ("nil" for none).
  [[nodiscard]] std::string LuaValue(std::string_view expression);

  void Step(int frames = 1);
  void RunFor(double seconds) { Step(static_cast<int>(seconds / kFrame + 0.5)); }
  // Steps until `done` holds (at most `limit` frames); whether it does.
  bool RunUntil(const std::function<bool()>& done, int limit = 3000);

  // A finger down and up at a screen point, a frame each.
  void TapAt(Stage::Vector2 point);
  // The centre of the named object on screen, through the camera of the canvas it is drawn
  // in; the object is looked for under every active object called `root`. None: (-1, -1).
  [[nodiscard]] static Stage::Vector2 ScreenPointOf(std::string_view root, std::string_view path);
  // The screen rectangle of the object ScreenPointOf finds; empty when there is none.
  [[nodiscard]] static Stage::Rect ScreenRectOf(std::string_view root, std::string_view path);
  [[nodiscard]] static Stage::Rect ScreenRectOf(const Stage::SceneObject& object);
  // Whether a view's object of that name is there and active.
  [[nodiscard]] static bool Showing(std::string_view root);
  // Taps a button of a view; false when it is not on screen.
  bool TapButton(std::string_view root, std::string_view path);

  [[nodiscard]] static Stage::Vector2 ScreenPointOf(const Game::Korrow::Block& tile);
  // Taps a tile and waits until it has landed in the bar and the bar is at rest.
  void TapTile(const Game::Korrow::Block& tile);
  // Waits until nothing in the bar flies or slides any more.
  void Settle();
  // The board's tile with this level id, or null.
  [[nodiscard]] static Game::Korrow::Block* Tile(std::int32_t id);
  [[nodiscard]] static std::vector<Game::Korrow::Block*> FreeTiles();

  // From the title through the level select into level 1, as a player taps there, until the
  // level's tiles have flown in; an error text, or empty.
  [[nodiscard]] std::string PlayTheFirstLevel();
  // The same from the level select, for level n.
  [[nodiscard]] std::string PlayFromTheList(int n);
  // Waits until the play screen shows a board with free tiles, and the fly-in has ended.
  [[nodiscard]] bool WaitForTheBoard();
  // The level select's list item that shows level n, or null. (The items share one name.)
  [[nodiscard]] static const Stage::SceneObject* LevelItem(int n);

  // The tile ids in an order that clears the board from where it is now (the level's file
  // read from the content, the types dealt read off the tiles); empty when there is none.
  [[nodiscard]] std::vector<std::int32_t> WinningTaps(int level);
  // Tiles tapped, one at a time, so that the bar fills up without a group of three: until
  // the bar reports no room. Whether it did.
  bool FillTheBar();

 private:
  Testing::TempDir dir_;
  Stage::Paths paths_;
  std::string error_;
  std::unique_ptr<Stage::App> app_;
};

}  // namespace PlayTest
