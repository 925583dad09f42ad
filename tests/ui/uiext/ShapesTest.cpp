// The disc and ring image and the tutorial mask: their meshes, what pointers hit, and how the
// null back end draws them.
#include <filesystem>

#include "stage/render/Png.h"
#include "tests/stage/ui/UiFixture.h"
#include "tests/support/TempDir.h"
#include "ui/uiext/CircleImage.h"
#include "ui/uiext/HoleMaskImg.h"
#include "ui/uiext/UIExtTypes.h"

using namespace UiTest;
using Framework::UI::HoleMaskImg;

namespace {

::testing::AssertionResult Near(Color actual, Color expected) {
  // Wide enough for the rounding to 8 bits in the picture, where 0.25 comes back as 64/255, about
  // 0.251.
  const float eps = 0.02f;
  if (std::fabs(actual.r - expected.r) <= eps && std::fabs(actual.g - expected.g) <= eps &&
      std::fabs(actual.b - expected.b) <= eps && std::fabs(actual.a - expected.a) <= eps)
    return ::testing::AssertionSuccess();
  // Both colours go into the message, since a plain bool would hide which channel was off.
  return ::testing::AssertionFailure() << actual << " is not " << expected;
}

// A single opaque white pixel, so a shape drawn with it shows exactly the tint of its image.
std::shared_ptr<Sprite> WhiteSprite() {
  ImageData pixels{.width = 1, .height = 1, .rgba = {255, 255, 255, 255}};
  return std::make_shared<Sprite>("white", std::make_shared<Texture2D>("white", std::move(pixels)), Rect{0, 0, 1, 1});
}

// Gives the shape tests a 120×120 screen on which picture pixels, Make positions and Tap positions
// share the same coordinates, so a point checked by colour can be tapped with the same numbers.
struct ShapesTest : UiFixture {
  Testing::TempDir dir;
  ShapesTest() {
    Framework::UIExt::RegisterUIExtTypes();
    screen.SetScreen({.width = 120, .height = 120});
  }
  // Steps a frame first so that the picture includes whatever the test has just changed, then
  // reads the saved file back.
  RgbaImage Shot(const std::string& name) {
    app.Step(1.0 / 30);
    const auto path = dir / (name + ".png");
    // ASSERT macros need a function returning void, so a failed save is recorded here and the
    // helper still returns an image.
    EXPECT_EQ(app.Module<RenderSystem>().SaveScreenshot(path), "");
    RgbaImage image;
    EXPECT_EQ(ReadPng(path, image), "");
    return image;
  }
  // A 100×100 image centred at (60, 60) with its pivot in the middle.
  CircleImage& MakeCircle(Canvas& canvas) {
    Image& round = Make("Round", canvas.transform(), {10, 10}, {100, 100}, {1, 0, 0, 1});
    // The position is measured to the pivot, so moving the pivot to the middle calls for the new
    // position below: 10 + 50 = 60. The mesh then has its origin in the centre of the circle.
    round.rectTransform()->setPivot({0.5f, 0.5f});
    round.rectTransform()->setAnchoredPosition({60, 60});
    round.sprite = WhiteSprite();
    return round.sceneObject().AddComponent<CircleImage>();
  }
};

TEST_F(ShapesTest, TheDiscAndTheRingHaveTheirVerticesAndTriangles) {
  Canvas& canvas = MakeCanvas("Canvas");
  CircleImage& circle = MakeCircle(canvas);
  struct Case {
    bool fill;
    float percent;
    std::size_t vertices, triangles, inner, outer;
  };
  // A full turn has 30 segments. The full disc is 30 rim points and a centre, with 30 triangles.
  // Half a turn keeps 15 points and stays open, so 14 steps join them: 14 triangles for the disc,
  // 28 for the ring with two to a step. The full ring closes on itself and has 60.
  const Case cases[] = {
      {true, 1, 31, 30, 0, 30}, {false, 0.5f, 30, 28, 15, 15}, {false, 1, 60, 60, 30, 30}, {true, 0.5f, 16, 14, 0, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fill) + " " + std::to_string(c.percent));
    circle.fill = c.fill;
    circle.fillPercent = c.percent;
    // Draws a new frame for each case, since the mesh must be rebuilt from the fields just set.
    const DrawItem* item = Frame().Find("Round");
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->kind, DrawKind::Mesh);
    EXPECT_EQ(item->vertices.size(), c.vertices);
    EXPECT_EQ(item->indices.size(), 3 * c.triangles);
    EXPECT_EQ(circle.innerVertices.size(), c.inner);
    EXPECT_EQ(circle.outterVertices.size(), c.outer);
  }
  EXPECT_NEAR(circle.outterVertices[0].x, 50, 1e-4f);  // from the +x axis
  // The last case was half a disc, yet its points are still 1/30 turn apart: 12 degrees, which
  // puts the second one near y 10.4.
  EXPECT_NEAR(circle.outterVertices[1].y, 50 * std::sin(2 * std::numbers::pi_v<float> / 30), 1e-4f);
  circle.thickness = 80;  // wider than half the image: cut to 50 on the next frame
  app.Step(1.0 / 30);
  EXPECT_FLOAT_EQ(circle.thickness, 50);
}

TEST_F(ShapesTest, PointersHitOnlyTheDrawnRing) {
  Canvas& canvas = MakeCanvas("Canvas");
  CircleImage& circle = MakeCircle(canvas);
  auto& clicks = circle.sceneObject().AddComponent<ClickCounter>();
  circle.fill = false;
  circle.thickness = 20;  // the ring runs from 30 to 50 around (60, 60)
  const RgbaImage image = Shot("ring");
  // 40 from the centre, the middle of the ring's band.
  EXPECT_TRUE(Near(image.ColorAt(60 + 40, 60), {1, 0, 0, 1}));  // on the ring
  EXPECT_TRUE(Near(image.ColorAt(60, 60), {0, 0, 0, 1}));       // its hole
  EXPECT_TRUE(Near(image.ColorAt(14, 14), {0, 0, 0, 1}));       // a corner of the rectangle
  struct Case {
    Vector2 at;
    int clicks;
  };
  // The first two lie 40 from the centre, on the ring. (14, 14) is inside the rectangle but about
  // 65 from the centre, and (60, 114) is beyond the rectangle, which ends at 110.
  const Case cases[] = {{{100, 60}, 1}, {{60, 100}, 1}, {{60, 60}, 0}, {{14, 14}, 0}, {{60, 114}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
    clicks.clicks = 0;
    Tap(c.at.x, c.at.y);
    EXPECT_EQ(clicks.clicks, c.clicks);
  }
  circle.image->sprite = nullptr;  // without a sprite the whole rectangle takes taps
  // A corner that took no tap above. The counter was left at 0 by the last case, so the 1 comes
  // from this tap.
  Tap(14, 14);
  EXPECT_EQ(clicks.clicks, 1);
}

TEST_F(ShapesTest, TheMaskDarkensAllButItsHolesAndLetsTapsThroughItsClickHole) {
  Canvas& game = MakeCanvas("Game");
  Image& board = Make("Board", game.transform(), {0, 0}, {120, 120}, {0, 1, 0, 1});
  // The counter sits on the board, not on Target. Target has no handler, so a tap on it counts for
  // its parent.
  auto& boardClicks = board.sceneObject().AddComponent<ClickCounter>();
  Image& target = Make("Target", board.transform(), {20, 20}, {30, 30}, {0, 1, 0, 1});

  // This canvas lies over the game's, so its mask meets a pointer before the board does.
  Canvas& overlay = MakeCanvas("Tutorial", 5);
  auto& mask = Make<HoleMaskImg>("Mask", overlay.transform(), {0, 0}, {120, 120}, {0, 0, 0, 0.75f});
  mask.rootRect = Ref<RectTransform>(*mask.rectTransform());
  EXPECT_FLOAT_EQ(mask.material->GetFloat(HoleMaskImg::kRadius), 15);

  Tap(35, 35);  // no hole yet: the mask takes every tap
  EXPECT_EQ(boardClicks.clicks, 0);

  auto& holeObject = SceneObject::Create("ClickHole", mask.transform()).AddComponent<RectTransform>();
  // With both anchors in the lower-left corner, the anchored position below reads as a distance
  // from that corner of the mask.
  holeObject.setAnchorMin({0, 0});
  holeObject.setAnchorMax({0, 0});
  mask.hole = Ref<RectTransform>(holeObject);
  mask.Init(nullptr);
  mask.HoleFor(nullptr, target.rectTransform(), nullptr);
  mask.EventFor(nullptr, *target.rectTransform());
  // The hole is given by its corners: the target starts at 20 and is 30 wide, so it ends at 50.
  // The second rectangle stays zero because only one target was passed.
  EXPECT_EQ(mask.material->GetVector(HoleMaskImg::kRect1), (Vector4{20, 20, 50, 50}));
  EXPECT_EQ(mask.material->GetVector(HoleMaskImg::kRect2), (Vector4{}));
  // The click hole covers the same square, described by its middle, 20 + 15 = 35, and its size.
  EXPECT_EQ(holeObject.anchoredPosition(), (Vector2{35, 35}));
  EXPECT_EQ(holeObject.sizeDelta(), (Vector2{30, 30}));

  const RgbaImage image = Shot("tutorial-mask");
  EXPECT_TRUE(Near(image.ColorAt(35, 35), {0, 1, 0, 1}));      // the hole shows the target below
  // Black at alpha 0.75 leaves a quarter of the board's green.
  EXPECT_TRUE(Near(image.ColorAt(90, 90), {0, 0.25f, 0, 1}));  // elsewhere the board is darkened
  // Only 5 pixels to the right of the hole's edge at 50, so a hole drawn too wide would show here.
  EXPECT_TRUE(Near(image.ColorAt(55, 35), {0, 0.25f, 0, 1}));
  Tap(35, 35);
  EXPECT_EQ(boardClicks.clicks, 1);  // through the hole, to what lies below
  Tap(90, 90);
  // Still 1: outside the hole the mask keeps the tap for itself.
  EXPECT_EQ(boardClicks.clicks, 1);
}

}  // namespace
