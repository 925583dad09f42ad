// The game-play scene in a real window on a virtual display: drawn as the headless rasteriser
// draws it, played by a real X pointer click, and resized without losing its aspect or layout.
#include <SDL.h>

#include <algorithm>
#include <filesystem>

#include "GameScene.h"
#include "stage/input/InputRecording.h"
#include "stage/random/Random.h"
#include "stage/render/Png.h"
#include "stage/render/RenderSystem.h"
#include "stage/render/SdlEvents.h"
#include "stage/render/SdlRenderBackend.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowFixture.h"

using namespace Stage;

namespace {

struct WindowPlayTest : WindowTest::DisplaySuite {
  std::unique_ptr<GameTest::GameScene> scene;
  SdlRenderBackend* backend = nullptr;
  std::unique_ptr<SdlEvents> events;

  // The scene with a level laid out and flown in, shown in a 720 × 1280 window.
  void Open(std::string_view level = "level30.txt") {
    scene = std::make_unique<GameTest::GameScene>();
    auto window = OpenWindow();
    ASSERT_TRUE(window);
    auto& render = scene->app().Module<RenderSystem>();
    backend = &static_cast<SdlRenderBackend&>(render.SetBackend(std::make_unique<SdlRenderBackend>(std::move(window))));
    events = std::make_unique<SdlEvents>(scene->app(), scene->input(), backend->window());
    ASSERT_TRUE(scene->Load(level, 6));
    scene->FlyIn();
    scene->Settle();
  }
  void TearDown() override {
    events.reset();
    scene.reset();
  }
  // Where a screen point is on the desktop, for the X pointer.
  [[nodiscard]] std::pair<int, int> DesktopPoint(Vector2 screenPoint) const {
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(backend->window().window(), &wx, &wy);
    const PixelArea area = backend->window().ScreenArea();
    const ScreenInfo screen = backend->screen();
    const float scale = static_cast<float>(area.width) / static_cast<float>(screen.width);
    return {wx + area.x + static_cast<int>(screenPoint.x * scale),
            wy + area.y + static_cast<int>((static_cast<float>(screen.height) - screenPoint.y) * scale)};
  }
};

TEST_F(WindowPlayTest, TheSceneInTheWindowMatchesTheHeadlessRasteriser) {
  Open();
  scene->Step();
  const RgbaImage drawn = backend->Capture();
  ASSERT_EQ(drawn.width, 720);
  ASSERT_EQ(drawn.height, 1280);
  GlyphCache glyphs;
  TextLayoutCache texts(glyphs);
  const RgbaImage expected = Rasterize(scene->app().Module<RenderSystem>().lastFrame(), texts);
  const Testing::TempDir dir;
  EXPECT_EQ(WritePng(drawn, dir / "game-play-window.png"), "");
  EXPECT_EQ(WritePng(expected, dir / "game-play-raster.png"), "");
  const auto diff = WindowTest::Compare(drawn, expected, 8);
  ASSERT_GE(diff.pixels, 0);
  if (diff.map) {
    EXPECT_EQ(WritePng(*diff.map, dir / "game-play-diff.png"), "");
  }
  // Only pixels on the edges of scaled tiles may sample the neighbouring texel.
  EXPECT_LT(diff.pixels, diff.total / 200) << "largest channel difference " << diff.largest;
}

TEST_F(WindowPlayTest, ARealClickOnAFreeTileFliesItToTheBar) {
  Open();
  const auto free = scene->FreeTiles();
  ASSERT_FALSE(free.empty());
  const Ref<Game::Korrow::Block> tile(*free.front());
  const auto [x, y] = DesktopPoint(GameTest::GameScene::ScreenPoint(*tile));
  ASSERT_EQ(Testing::RunXdotool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1"), 0);
  ASSERT_TRUE(scene->RunUntil([&] { return scene->bar().GetUsedCount() == 1; }, 400))
      << "the click did not reach the tile";
  ASSERT_TRUE(tile);
  EXPECT_EQ(scene->bar().CurrentList().front().get(), tile.get());
  scene->Settle();
  EXPECT_FALSE(tile->blockMover.HasMove());
}

TEST_F(WindowPlayTest, AResizeKeepsTheAspectAndTheLayout) {
  Open();
  const auto free = scene->FreeTiles();
  ASSERT_FALSE(free.empty());
  const Ref<Game::Korrow::Block> tile(*free.front());
  auto relative = [&] {
    const Vector2 p = GameTest::GameScene::ScreenPoint(*tile);
    const ScreenInfo s = backend->screen();
    return Vector2{p.x / static_cast<float>(s.width), p.y / static_cast<float>(s.height)};
  };
  const Vector2 before = relative();
  SDL_SetWindowSize(backend->window().window(), 900, 1000);
  scene->Step(3);
  // The window shows the whole screen in the largest area of its aspect; the game's screen
  // and its layout stay as they were.
  const PixelArea shown = backend->window().ScreenArea();
  EXPECT_EQ(shown.height, 1000);
  EXPECT_NEAR(static_cast<double>(shown.width) / shown.height, 720.0 / 1280.0, 0.002);
  EXPECT_EQ(backend->screen().width, 720);
  EXPECT_EQ(backend->Capture().height, 1280);
  const Vector2 now = relative();
  EXPECT_NEAR(now.x, before.x, 0.01);
  EXPECT_NEAR(now.y, before.y, 0.01);
  // And the tile still takes a click where it now shows.
  const auto [x, y] = DesktopPoint(GameTest::GameScene::ScreenPoint(*tile));
  ASSERT_EQ(Testing::RunXdotool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1"), 0);
  EXPECT_TRUE(scene->RunUntil([&] { return scene->bar().GetUsedCount() == 1; }, 400));
}

// A session played in the window with real clicks, recorded, then replayed headless on the
// manual clock from the recording's file: the board ends the same.
TEST_F(WindowPlayTest, ARecordedSessionReplayedHeadlessEndsOnTheSameBoard) {
  auto board = [this] {
    std::vector<std::int32_t> left;
    for (const auto& ref : scene->manager().DeckBlocks())
      if (const auto* tile = ref.get()) left.push_back(tile->ID());
    std::sort(left.begin(), left.end());
    return std::make_pair(left, scene->BarTypes());
  };
  Random::Seed(11);
  Open();
  const Testing::TempDir dir;
  const auto file = dir / "session.input";
  {
    InputRecorder recorder(scene->app(), scene->input(), 720, 1280, 11);
    for (int tap = 1; tap <= 3; ++tap) {
      const auto free = scene->FreeTiles();
      ASSERT_FALSE(free.empty());
      const auto [x, y] = DesktopPoint(GameTest::GameScene::ScreenPoint(*free.back()));
      ASSERT_EQ(Testing::RunXdotool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1"), 0);
      ASSERT_TRUE(scene->RunUntil([&] { return scene->bar().GetUsedCount() == tap; }, 400));
    }
    scene->Settle();
    ASSERT_EQ(recorder.Save(file), "");
  }
  const auto played = board();
  ASSERT_EQ(played.second.size(), 3u);
  events.reset();
  scene.reset();

  InputRecording recording;
  ASSERT_EQ(InputRecording::Load(file, recording), "");
  ASSERT_EQ(recording.seed, 11u);
  Random::Seed(*recording.seed);
  scene = std::make_unique<GameTest::GameScene>();
  scene->app().Module<RenderSystem>().UseNullBackend({.width = recording.width, .height = recording.height});
  ASSERT_TRUE(scene->Load("level30.txt", 6));
  scene->FlyIn();
  scene->Settle();
  InputReplay replay(scene->input(), recording);
  replay.Run(scene->app());
  EXPECT_EQ(board(), played);
}

}  // namespace
