#pragma once
// The demo game as the player runs it, headless on the manual clock: the content built from the
// project's content folder (bundles and script archive), the first scene opened, the updater
// starting offline, the splash scene's game manager running the scripts. The test presses the
// screen where the views' widgets are drawn. A restart ends the app and opens it again on the
// same data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "stage/core/RectTransform.h"
#include "stage/input/Input.h"
#include "stage/lua/State.h"
#include "stage/paths/Paths.h"
#include "stage/time/App.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace ContentTest {

// The layers as the view manager numbers them.
inline constexpr int kNormalLayer = 1;
inline constexpr int kPopupLayer = 3;

class DemoGameFixture : public ::testing::Test {
 protected:
  // Built once for the suite: the bundles and the script archive of the project's content.
  static void SetUpTestSuite();
  static void TearDownTestSuite();

  void SetUp() override;
  void TearDown() override;

  // Builds the content again into a folder of this test's own, from a copy of the project's
  // content that `change` may alter first; the next Start uses it.
  void UseChangedContent(const std::function<void(const std::filesystem::path& source)>& change);

  // Opens the first scene and runs frames until the scripts have shown the title.
  void Start();
  // Ends the app (the scripts' Exit runs, the scenes go) and starts it again.
  void Restart();
  void Stop();

  void Frame();
  void Frames(int count);
  // Runs frames until `done` (the cap only stops a hung test; loads finish on workers).
  bool RunUntil(const std::function<bool()>& done, int frames = 3000);

  // Runs Lua in the game's own state; a failure (an assert's message) fails the test.
  void Lua(std::string_view code);
  // The value of a Lua expression, as text.
  std::string LuaValue(std::string_view expression);
  [[nodiscard]] bool LuaTrue(std::string_view expression) { return LuaValue(expression) == "true"; }

  // The rect of `path` inside the open view `view` on `layer`; null when not there.
  [[nodiscard]] Stage::RectTransform* Widget(int layer, std::string_view view, std::string_view path) const;
  // Presses and lifts a finger on the screen point at `where` (0..1 across the rect, from its
  // bottom-left corner), a frame for each.
  void Tap(const Stage::RectTransform& rect, Stage::Vector2 where = {0.5f, 0.5f});
  // Taps the widget, failing the test when it is not on the screen.
  void Tap(int layer, std::string_view view, std::string_view path, Stage::Vector2 where = {0.5f, 0.5f});
  // Presses at `from` on the rect, moves to `to` over `steps` frames and lifts there.
  void Drag(const Stage::RectTransform& rect, Stage::Vector2 from, Stage::Vector2 to, int steps = 10);
  [[nodiscard]] Stage::Vector2 ScreenPoint(const Stage::RectTransform& rect, Stage::Vector2 where) const;

  static inline std::unique_ptr<Testing::TempDir> shared;
  static inline std::filesystem::path builtContent;

  Testing::TempDir dir;
  Stage::Paths paths;
  std::filesystem::path content;
  std::unique_ptr<Stage::App> app;
  Testing::LogCapture log{Testing::LogCapture::Echo::Quiet};
};

}  // namespace ContentTest
