// The game-play board and the views on the screen layers, as a player sees and touches them: a
// pop-up is drawn over the board, which stays in sight behind it, darkened by the pop-up's
// backdrop; and a tap lands on the pop-up first, never on a tile under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DemoGame.h"
#include "stage/core/SceneObject.h"
#include "stage/render/Png.h"
#include "stage/render/RenderSystem.h"
#include "stage/ui/Canvas.h"
#include "stage/ui/Text.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace PlayTest {
namespace {

using Game::Korrow::Block;
using Stage::Color;
using Stage::Rect;
using Stage::Vector2;

constexpr const char* kFailureView = "view_play_failure";

[[nodiscard]] float ColourDistance(Color a, Color b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

[[nodiscard]] Rect Inset(Rect r, float by) { return {r.x + by, r.y + by, r.width - 2 * by, r.height - 2 * by}; }

[[nodiscard]] bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

[[nodiscard]] Color PixelAt(const Stage::RgbaImage& image, Vector2 p) {
  return image.ColorAt(static_cast<int>(p.x), static_cast<int>(p.y));
}

class BoardUnderViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(game.Start(), "");
    // A board wide enough to reach under the pop-up's panel and its buttons.
    ASSERT_EQ(game.Lua("for n = 1, " + std::to_string(kLevel - 1) +
                       " do assert(require('app.progress').recordWin(n, 1, 0)) end"),
              "");
    ASSERT_TRUE(game.RunUntil([] { return DemoGame::Showing("view_title"); }));
    ASSERT_TRUE(game.TapButton("view_title", "Play"));
    ASSERT_EQ(game.PlayFromTheList(kLevel), "");
    pressed = DemoGame::manager()->onPressBlock.Add([this] { ++presses; });
  }
  void TearDown() override {
    if (auto* m = DemoGame::manager()) m->onPressBlock.Remove(pressed);
  }

  [[nodiscard]] Stage::RgbaImage Frame() {
    game.Step();
    return game.app().Module<Stage::RenderSystem>().backend().Capture();
  }
  // The game-play scene's own canvas, which holds the board and the bar.
  [[nodiscard]] static Stage::Canvas& BoardCanvas() {
    return *DemoGame::manager()->transform().parent()->sceneObject().GetComponent<Stage::Canvas>();
  }

  static constexpr int kLevel = 10;
  Testing::LogCapture log;
  DemoGame game;
  int presses = 0;
  std::uint64_t pressed = 0;
};

TEST_F(BoardUnderViewsTest, APopUpIsDrawnAndTappedOverTheBoardWhichStaysInSightBehindIt) {
  ASSERT_TRUE(game.FillTheBar());
  EXPECT_GT(presses, 0) << "the tiles took the taps that filled the bar";
  presses = 0;
  game.RunFor(1);  // the pop-up's entrance
  ASSERT_TRUE(DemoGame::Showing(kFailureView));
  const Rect panel = DemoGame::ScreenRectOf(kFailureView, "Panel");
  const Rect giveUp = DemoGame::ScreenRectOf(kFailureView, "Panel/GiveUp");
  const Rect cont = DemoGame::ScreenRectOf(kFailureView, "Panel/Continue");
  ASSERT_GT(panel.width, 100);

  const Stage::RgbaImage shown = Frame();
  const Testing::TempDir dir;
  ASSERT_EQ(Stage::WritePng(shown, dir / "failure.png"), "");
  if (std::getenv("KORROW_KEEP_TEST_FILES")) std::printf("pictures in %s\n", dir.path().c_str());
  BoardCanvas().setEnabled(false);
  const Stage::RgbaImage withoutBoard = Frame();
  BoardCanvas().setEnabled(true);
  ASSERT_EQ(ColourDistance(PixelAt(Frame(), panel.center()), PixelAt(shown, panel.center())), 0);

  // Inside the panel the pop-up alone shows; outside it, the tiles in the bar show through
  // the backdrop.
  const std::vector<Block*> free = DemoGame::FreeTiles();
  int under = 0;
  for (const Block* tile : free) {
    const Vector2 at = DemoGame::ScreenPointOf(*tile);
    if (!Inset(panel, 12).Contains(at)) continue;
    ++under;
    EXPECT_LT(ColourDistance(PixelAt(shown, at), PixelAt(withoutBoard, at)), 0.02f)
        << "a tile drawn over the pop-up at " << at.x << ", " << at.y;
  }
  ASSERT_GT(under, 0) << "no tile lies under the panel: the test shows nothing";
  for (const auto& ref : DemoGame::manager()->clearBar->CurrentList()) {
    const Vector2 at = DemoGame::ScreenPointOf(*ref) + Vector2{0, -22};  // clear of its pips
    ASSERT_FALSE(Overlap(DemoGame::ScreenRectOf(ref->sceneObject()), panel));
    EXPECT_GT(ColourDistance(PixelAt(shown, at), PixelAt(withoutBoard, at)), 0.1f)
        << "no tile in the bar behind the pop-up at " << at.x << ", " << at.y;
  }
  // The bar's bare ground past its last tile, darkened by the backdrop (black at 0.6).
  const Stage::Transform* bar = DemoGame::manager()->clearBar->transform().Find("Slots");
  ASSERT_NE(bar, nullptr);
  const Rect slots = DemoGame::ScreenRectOf(bar->sceneObject());
  const Vector2 ground{slots.x + slots.width - 20, slots.y + slots.height / 2};
  EXPECT_LT(ColourDistance(PixelAt(shown, ground), Color{0.1f, 0.08f, 0.06f, 1}), 0.03f) << "the bar behind the pop-up";

  // Taps on the tiles under the pop-up, clear of its buttons, reach no tile: the backdrop that
  // covers the screen takes them (the panel's picture takes no taps of its own).
  const std::size_t onBoard = DemoGame::manager()->DeckBlocks().size();
  for (const Block* tile : free) {
    const Rect r = DemoGame::ScreenRectOf(tile->sceneObject());
    if (Overlap(r, giveUp) || Overlap(r, cont)) continue;
    game.TapAt(DemoGame::ScreenPointOf(*tile));
  }
  game.RunFor(0.5);
  EXPECT_EQ(presses, 0) << "a tile under the pop-up was pressed";
  EXPECT_EQ(DemoGame::manager()->DeckBlocks().size(), onBoard);
  EXPECT_TRUE(DemoGame::Showing(kFailureView));

  // The continue button over a tile: the button takes the tap (no video to be had, it says
  // so), the tile hears nothing.
  const Block* below = nullptr;
  for (const Block* tile : free)
    if (Overlap(Inset(DemoGame::ScreenRectOf(tile->sceneObject()), 4), Inset(cont, 4))) below = tile;
  ASSERT_NE(below, nullptr) << "no tile lies under the continue button";
  const Rect r = Inset(DemoGame::ScreenRectOf(below->sceneObject()), 4), b = Inset(cont, 4);
  const float x0 = std::max(r.x, b.x), x1 = std::min(r.x + r.width, b.x + b.width);
  const float y0 = std::max(r.y, b.y), y1 = std::min(r.y + r.height, b.y + b.height);
  game.TapAt({(x0 + x1) / 2, (y0 + y1) / 2});
  game.RunFor(1);
  EXPECT_EQ(presses, 0) << "the tile under the button was pressed";
  const Stage::Transform* note = Stage::SceneObject::Find(kFailureView)->transform().Find("Panel/Note");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->sceneObject().GetComponent<Stage::Text>()->text,
            "No video to watch right now. Try again in a moment.")
      << "the button did not take the tap";
}

}  // namespace
}  // namespace PlayTest
