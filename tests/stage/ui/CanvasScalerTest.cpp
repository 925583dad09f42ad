/*
 * Checks how a canvas scaler turns the screen's size and density into a scale factor, and which
 * safe area the screen reports. The first test walks a table: a row sets the screen, builds a new
 * canvas with a scaler, steps the app, then holds the canvas's factor, its size in units and the
 * drawn width of a bar against one expected number. The second test moves the safe area between
 * the back end's value and an override.
 */
#include <cmath>
#include <limits>

#include "UiFixture.h"
#include "stage/core/Destroy.h"
#include "stage/render/Screen.h"
#include "stage/ui/CanvasScaler.h"

using namespace UiTest;

namespace {

using CanvasScalerTest = UiFixture;
using Mode = CanvasScaler::ScaleMode;
using Match = CanvasScaler::ScreenMatchMode;

// The expected factor is screen pixels per canvas unit, so one number also predicts the canvas
// size and the bar's width.
struct ScalerCase {
  const char* name;
  int width, height;
  float dpi;
  Mode mode;
  Match match;
  float matchWidthOrHeight;
  float expected;
};

TEST_F(CanvasScalerTest, TheScaleFactorFollowsTheModeAndSizesTheCanvas) {
  const float root2 = std::sqrt(2.0f);
  // Against 720×1280, the tablet's ratios are 1536 / 720 = 2.13 and 2048 / 1280 = 1.6: expand
  // takes the smaller, shrink the larger. Points are 72 to the inch, so 144 dpi gives 2, and a
  // density of 0 falls back to 96.
  const ScalerCase cases[] = {
      {"phone, match width", 1080, 1920, 480, Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0, 1.5f},
      {"long phone, match width", 1080, 2340, 480, Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0, 1.5f},
      {"long phone, match height", 1080, 2340, 480, Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 1,
       2340.0f / 1280},
      // Half way blends the logarithms: twice as wide and twice as tall both give √2.
      {"wide, half way", 1440, 1280, 320, Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0.5f, root2},
      {"tall, half way", 720, 2560, 320, Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 0.5f, root2},
      {"a match beyond 1 is 1", 1080, 2340, 480, Mode::ScaleWithScreenSize, Match::MatchWidthOrHeight, 3,
       2340.0f / 1280},
      {"tablet, expand", 1536, 2048, 264, Mode::ScaleWithScreenSize, Match::Expand, 0, 1.6f},
      {"tablet, shrink", 1536, 2048, 264, Mode::ScaleWithScreenSize, Match::Shrink, 0, 1536.0f / 720},
      {"constant pixels", 1080, 1920, 480, Mode::ConstantPixelSize, Match::MatchWidthOrHeight, 0, 2},
      {"points at 144 dpi", 1080, 1920, 144, Mode::ConstantPhysicalSize, Match::MatchWidthOrHeight, 0, 2},
      {"points without a density", 1080, 1920, 0, Mode::ConstantPhysicalSize, Match::MatchWidthOrHeight, 0, 96.0f / 72},
  };
  for (const ScalerCase& c : cases) {
    SCOPED_TRACE(c.name);
    screen.SetScreen({.width = c.width, .height = c.height, .dpi = c.dpi});
    Canvas& canvas = MakeCanvas("Canvas");
    auto& scaler = canvas.sceneObject().AddComponent<CanvasScaler>();
    scaler.uiScaleMode = c.mode;
    scaler.referenceResolution = {720, 1280};
    scaler.screenMatchMode = c.match;
    scaler.matchWidthOrHeight = c.matchWidthOrHeight;
    // Set in every row, yet the constant pixels row alone takes its factor from here; the 144 dpi
    // row reaches 2 by its density.
    scaler.scaleFactor = 2;
    app.Step(1.0 / 30);
    EXPECT_NEAR(canvas.scaleFactor, c.expected, 1e-4f);
    const Vector2 size = canvas.rectTransform()->rect().size();
    EXPECT_NEAR(size.x, static_cast<float>(c.width) / c.expected, 1e-2f);
    EXPECT_NEAR(size.y, static_cast<float>(c.height) / c.expected, 1e-2f);
    // A graphic a quarter of the reference wide covers its share of the screen's pixels.
    Image& bar = Make("Bar", canvas.transform(), {0, 0}, {180, 10});
    const DrawItem* item = Frame().Find("Bar");
    ASSERT_NE(item, nullptr);
    EXPECT_NEAR(item->screen[3].x - item->screen[0].x, 180 * c.expected, 1e-2f);
    DestroyImmediate(bar.sceneObject());
    // The next row looks up "Bar" by name again, so this row's objects must be gone.
    DestroyImmediate(canvas.sceneObject());
  }
}

TEST_F(CanvasScalerTest, TheSafeAreaComesFromTheBackEndUnlessSetAndIsTheScreenWhenEmpty) {
  screen.SetScreen({.width = 1125, .height = 2436});
  EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 1125, 2436}));
  screen.SetScreen({.width = 1125, .height = 2436, .safeArea = {0, 102, 1125, 2202}});
  EXPECT_EQ(Screen::safeArea(), (Rect{0, 102, 1125, 2202}));
  Screen::SetSafeArea(Rect{0, 60, 1125, 2300});
  EXPECT_EQ(Screen::safeArea(), (Rect{0, 60, 1125, 2300}));
  // Clearing the override uncovers the back end's area, which was kept meanwhile.
  Screen::SetSafeArea(std::nullopt);
  EXPECT_EQ(Screen::safeArea(), (Rect{0, 102, 1125, 2202}));
  // What is not a number reaches the reader, which knows what to make of it.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Screen::SetSafeArea(Rect{0, nan, 1125, nan});
  // NaN never equals itself, so comparing whole rectangles would fail here.
  EXPECT_TRUE(std::isnan(Screen::safeArea().y));
  EXPECT_TRUE(std::isnan(Screen::safeArea().height));
}

}  // namespace
