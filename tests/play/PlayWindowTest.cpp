// The demo game in a real window on a virtual display: a level in the middle of play and the
// view of its win, each read at a few pixels; the pictures are the ones the README shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "DemoGame.h"
#include "stage/render/Png.h"
#include "stage/render/RenderSystem.h"
#include "stage/render/SdlRenderBackend.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowFixture.h"

namespace PlayTest {
namespace {

using Stage::Color;

struct PlayWindowTest : WindowTest::DisplaySuite {};

[[nodiscard]] float Distance(Color a, Color b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

TEST_F(PlayWindowTest, ALevelInPlayAndItsWinAsTheWindowShowsThem) {
  DemoGame game;
  auto window = OpenWindow();
  ASSERT_TRUE(window);
  auto& backend = static_cast<Stage::SdlRenderBackend&>(game.app().Module<Stage::RenderSystem>().SetBackend(
      std::make_unique<Stage::SdlRenderBackend>(std::move(window))));
  ASSERT_EQ(game.Start(), "");
  ASSERT_EQ(game.PlayTheFirstLevel(), "");

  // Two tiles of a winning order in the bar.
  const auto taps = game.WinningTaps(1);
  ASSERT_GE(taps.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) game.TapTile(*DemoGame::Tile(taps[i]));
  game.Step();
  const Testing::TempDir dir;
  const Stage::RgbaImage play = backend.Capture();
  ASSERT_EQ(play.width, 720);
  ASSERT_EQ(Stage::WritePng(play, dir / "play.png"), "");

  const Color barGround{0.25f, 0.2f, 0.15f, 1};
  const auto& bar = DemoGame::manager()->clearBar;
  const auto at = [](const Stage::RgbaImage& image, Stage::Vector2 p) {
    return image.ColorAt(static_cast<int>(p.x), static_cast<int>(p.y));
  };
  const Stage::Vector2 firstInBar = DemoGame::ScreenPointOf(*bar->CurrentList().front());
  // Beside the tile's centre, clear of the pips it shows.
  EXPECT_GT(Distance(at(play, firstInBar + Stage::Vector2{0, -22}), barGround), 0.3f) << "a tile in the bar";
  EXPECT_LT(Distance(at(play, {firstInBar.x + 6 * 67, firstInBar.y}), barGround), 0.05f) << "an empty slot";
  const Color ground = play.ColorAt(360, 1100);
  EXPECT_GT(ground.b, ground.r + 0.1f) << "the play screen's ground above the board";
  const Color undo = at(play, DemoGame::ScreenPointOf("view_play_hud", "Aids/Undo"));
  EXPECT_GT(undo.g, undo.r + 0.2f) << "the take-back button";

  // The last tap is not waited out: the view of the win comes while its group goes.
  for (std::size_t i = 2; i + 1 < taps.size(); ++i) game.TapTile(*DemoGame::Tile(taps[i]));
  game.TapAt(DemoGame::ScreenPointOf(*DemoGame::Tile(taps.back())));
  ASSERT_TRUE(game.RunUntil([] { return DemoGame::Showing("view_play_victory"); }, 200));
  game.RunFor(1.2);  // the stars are in, the coins on their way to the wallet
  const Stage::RgbaImage won = backend.Capture();
  ASSERT_EQ(Stage::WritePng(won, dir / "victory.png"), "");
  for (const char* star : {"Panel/Slot1/Lit", "Panel/Slot2/Lit", "Panel/Slot3/Lit"}) {
    const Color lit = at(won, DemoGame::ScreenPointOf("view_play_victory", star) + Stage::Vector2{0, -10});
    EXPECT_GT(lit.r, 0.8f) << star;
    EXPECT_LT(lit.b, 0.45f) << star;
  }
  const Color next = at(won, DemoGame::ScreenPointOf("view_play_victory", "Panel/Next") + Stage::Vector2{-180, 0});
  EXPECT_GT(next.g, next.r + 0.2f) << "the next-level button";
  const Color panel = won.ColorAt(120, 640);
  EXPECT_GT(panel.r + panel.g + panel.b, 2.6f) << "the light panel";
  const Color dimmed = won.ColorAt(360, 1100);
  EXPECT_LT(dimmed.r + dimmed.g + dimmed.b, ground.r + ground.g + ground.b - 0.2f) << "the play screen darkened";
  // The emptied bar stays in sight under the view's backdrop (black at 0.6).
  const Color barBehind = at(won, {firstInBar.x + 3 * 67, firstInBar.y});
  EXPECT_LT(Distance(barBehind, {0.1f, 0.08f, 0.06f, 1}), 0.05f) << "the bar behind the view of the win";
  if (std::getenv("KORROW_KEEP_TEST_FILES")) std::printf("pictures in %s\n", dir.path().c_str());
}

}  // namespace
}  // namespace PlayTest
