/*
 * Draws small scenes on a 64 x 48 screen and checks single pixels of the result. Each test builds
 * its objects, then ShotOfNextFrame steps the app, saves the screen as a PNG and reads it back, so
 * the file writer and reader are exercised along with the drawing. Pixel coordinates count from
 * the lower-left corner, and Near compares colours with a small tolerance. A frame must have been
 * stepped before a screenshot can be saved.
 */
#include "UiFixture.h"

#include <cstdlib>
#include <filesystem>

#include "stage/render/Png.h"
#include "stage/scene/ObjectFile.h"
#include "stage/ui/CanvasGroup.h"
#include "stage/ui/CanvasScaler.h"
#include "stage/ui/RectMask2D.h"
#include "stage/ui/Text.h"
#include "tests/support/TempDir.h"

using namespace UiTest;

namespace {

struct ScreenshotTest : UiFixture {
  Testing::TempDir dir;
  ScreenshotTest() { screen.SetScreen({.width = 64, .height = 48}); }
  int shots = 0;

  // Advances one frame, so changes made since the last shot are in the picture. Saving and reading
  // report problems as text, and an empty string means success. The same temporary file is
  // overwritten by each call.
  RgbaImage ShotOfNextFrame() {
    app.Step(1.0 / 30);
    const auto path = dir / "shot.png";
    if (const char* keep = std::getenv("KORROW_KEEP_SHOTS")) {
      // Kept for a look: KORROW_KEEP_SHOTS names a folder.
      EXPECT_EQ(app.Module<RenderSystem>().SaveScreenshot(
                    std::filesystem::path(keep) /
                    (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                     std::to_string(++shots) + ".png")),
                "");
    }
    EXPECT_EQ(app.Module<RenderSystem>().SaveScreenshot(path), "");
    RgbaImage image;
    EXPECT_EQ(ReadPng(path, image), "");
    return image;
  }
};

::testing::AssertionResult Near(Color actual, Color expected) {
  // One and a half steps of an 8-bit channel. Half intensity is 127.5 of 255 and must be stored as
  // 127 or 128, so an exact comparison would fail on blended colours.
  const float eps = 1.5f / 255;
  if (std::fabs(actual.r - expected.r) <= eps && std::fabs(actual.g - expected.g) <= eps &&
      std::fabs(actual.b - expected.b) <= eps && std::fabs(actual.a - expected.a) <= eps)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not " << expected;
}

// 2×1 texture: yellow on the left, cyan on the right.
std::shared_ptr<Texture2D> TwoTone() {
  ImageData pixels{.width = 2, .height = 1, .rgba = {255, 255, 0, 255, 0, 255, 255, 255}};
  return std::make_shared<Texture2D>("two-tone", std::move(pixels));
}

TEST_F(ScreenshotTest, NothingDrawnYetIsAnErrorNotAnEmptyFile) {
  // No frame has been stepped yet, so saving must return an error and leave no file behind.
  EXPECT_NE(app.Module<RenderSystem>().SaveScreenshot(dir / "none.png"), "");
  EXPECT_FALSE(std::filesystem::exists(dir / "none.png"));
}

TEST_F(ScreenshotTest, ASmallSceneIsRasterisedInDrawingOrder) {
  Canvas& canvas = MakeCanvas("Canvas");
  Make("Background", canvas.transform(), {0, 0}, {64, 48}, {0, 0, 1, 1});
  Image& tile = Make("Tile", canvas.transform(), {8, 8}, {16, 16});
  // The two texels are stretched over 16 pixels: yellow covers columns 8 to 15 and cyan 16 to 23.
  tile.sprite = std::make_shared<Sprite>("tile", TwoTone(), Rect{0, 0, 2, 1});
  // Comes after the tile among the canvas's children, so it is drawn over it. The two overlap in
  // columns 16 to 23 and rows 8 to 11, where half-transparent black turns cyan into (0, 0.5, 0.5).
  Make("Shade", canvas.transform(), {16, 0}, {48, 12}, {0, 0, 0, 0.5f});
  Make("Hidden", canvas.transform(), {40, 30}, {10, 10}, {1, 0, 0, 1}).sceneObject().SetActive(false);

  const RgbaImage image = ShotOfNextFrame();
  ASSERT_EQ(image.width, 64);
  ASSERT_EQ(image.height, 48);
  EXPECT_TRUE(Near(image.ColorAt(1, 46), {0, 0, 1, 1}));         // background, near the top-left
  EXPECT_TRUE(Near(image.ColorAt(10, 20), {1, 1, 0, 1}));        // the sprite's left texel
  EXPECT_TRUE(Near(image.ColorAt(20, 20), {0, 1, 1, 1}));        // and its right one
  EXPECT_TRUE(Near(image.ColorAt(10, 10), {1, 1, 0, 1}));        // left of the shade
  EXPECT_TRUE(Near(image.ColorAt(20, 10), {0, 0.5f, 0.5f, 1}));  // shaded half of the tile
  EXPECT_TRUE(Near(image.ColorAt(45, 35), {0, 0, 1, 1}));        // the inactive object drew nothing
  // PNG rows run top to bottom: the first stored row is the top of the screen.
  EXPECT_EQ(image.pixels[2], 255);
}

// Follows a template from JSON text to pixels: the components are read, the sprite path is
// resolved, the tree is added to the active scene, and the next frame draws it.
TEST_F(ScreenshotTest, ATemplateFileWithInterfaceComponentsLoadsAndDraws) {
  auto sprite = std::make_shared<Sprite>("tile", TwoTone(), Rect{1, 0, 1, 1});
  ObjectFileOptions options;
  // Stands in for an asset folder with a single file. An empty return means the asset was found,
  // and any other path gives an error text.
  options.resolveAsset = [&](std::string_view path, const ValueType&, AssetValue& out) -> std::string {
    if (path != "Assets/Res/tile.png") return "no asset at " + std::string(path);
    out = {sprite, std::string(path)};
    return {};
  };
  const char* text = R"({
    "name": "Hud",
    "components": [{"type": "RectTransform"}, {"type": "Canvas", "fields": {"sortingOrder": 2}}],
    "children": [
      {"name": "Badge", "components": [
        {"type": "RectTransform", "fields": {"anchorMin": {"x": 0, "y": 0}, "anchorMax": {"x": 0, "y": 0},
                                             "pivot": {"x": 0, "y": 0}, "anchoredPosition": {"x": 4, "y": 4},
                                             "sizeDelta": {"x": 10, "y": 10}}},
        {"type": "Image", "fields": {"sprite": "Assets/Res/tile.png", "color": {"r": 1, "g": 1, "b": 1, "a": 1},
                                     "raycastTarget": false}}]},
      {"name": "Label", "components": [
        {"type": "RectTransform", "fields": {"sizeDelta": {"x": 60, "y": 20}}},
        {"type": "Text", "fields": {"text": "12", "fontSize": 12, "alignment": "MiddleCenter",
                                    "color": {"r": 1, "g": 0, "b": 0, "a": 1}}}]}]
  })";
  auto read = ReadTemplate(text, "Hud.template.json", options);
  // The result is dereferenced and moved into the scene just below, so a failed read has to end
  // the test here, with the reader's message.
  ASSERT_TRUE(read) << read.error();
  SceneObject& hud = Scenes().activeScene().Add(std::move(*read));
  ASSERT_NE(hud.GetComponent<Canvas>(), nullptr);
  EXPECT_EQ(hud.GetComponent<Canvas>()->sortingOrder, 2);
  const Image* badge = hud.transform().Find("Badge")->sceneObject().GetComponent<Image>();
  ASSERT_NE(badge, nullptr);
  EXPECT_FALSE(badge->raycastTarget);
  // Compares pointers: the component must hold the very sprite the resolver handed out.
  EXPECT_EQ(badge->sprite, sprite);

  const RgbaImage image = ShotOfNextFrame();
  EXPECT_TRUE(Near(image.ColorAt(6, 6), {0, 1, 1, 1}));  // the sprite is the cyan texel
  int red = 0;
  // The 60 x 20 label is centred on the 64 x 48 screen, so it covers columns 2 to 61 and rows 14
  // to 33. The badge ends at row 13 and stays out of the scan. Only a rough count of red pixels is
  // asked for, since the exact shapes depend on the font.
  for (int y = 14; y < 34; ++y)
    for (int x = 2; x < 62; ++x) red += image.ColorAt(x, y).r > 0.5f ? 1 : 0;
  EXPECT_GT(red, 10);  // the label's digits
  const DrawItem* label = screen.lastFrame().Find("Label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->kind, DrawKind::Text);
  EXPECT_EQ(label->text, "12");
}

// 3×3 texture, rows from the bottom: red magenta green / cyan white grey / blue yellow orange.
std::shared_ptr<Texture2D> NinePatch() {
  ImageData pixels{.width = 3, .height = 3, .rgba = {255, 0,   0,   255, 255, 0,   255, 255, 0,   255, 0,   255,  //
                                                     0,   255, 255, 255, 255, 255, 255, 255, 128, 128, 128, 255,  //
                                                     0,   0,   255, 255, 255, 255, 0,   255, 255, 128, 0,   255}};
  return std::make_shared<Texture2D>("nine", std::move(pixels));
}

TEST_F(ScreenshotTest, AMaskLetsTheColourBelowShowAroundItAndAHalfFadedGroupBlends) {
  Canvas& canvas = MakeCanvas("View");
  Make("Below", canvas.transform(), {0, 0}, {64, 48}, {0, 1, 0, 1});
  auto& window = SceneObject::Create("Window", canvas.transform());
  RectTransform& area = window.AddComponent<RectTransform>();
  area.setAnchorMin({0, 0});
  area.setAnchorMax({0, 0});
  area.setPivot({0, 0});
  area.setAnchoredPosition({8, 8});
  // The window covers columns 8 to 31 and rows 8 to 39, which is why (31, 39) is its last pixel
  // and (32, 20) is already outside.
  area.setSizeDelta({24, 32});
  window.AddComponent<RectMask2D>();
  // The offset of -8 cancels the window's own position, so without the mask this image would cover
  // the screen from (0, 0).
  Make("Cover", window.transform(), {-8, -8}, {64, 48}, {1, 1, 1, 1});  // the whole screen, masked
  auto& panel = SceneObject::Create("Faded", canvas.transform());
  RectTransform& whole = panel.AddComponent<RectTransform>();
  whole.setAnchorMin({0, 0});
  whole.setAnchorMax({1, 1});
  // With the anchors at opposite corners, a zero size delta makes the panel exactly as large as
  // the canvas. The badge's position inside it is therefore also its position on the screen.
  whole.setSizeDelta({0, 0});
  // The badge's own colour is opaque, so the half blend with the green below comes from the group
  // alone.
  panel.AddComponent<CanvasGroup>().alpha = 0.5f;
  Make("Badge", panel.transform(), {40, 8}, {16, 16}, {0, 0, 1, 1});

  const RgbaImage image = ShotOfNextFrame();
  EXPECT_TRUE(Near(image.ColorAt(4, 4), {0, 1, 0, 1}));          // masked off: the colour below
  EXPECT_TRUE(Near(image.ColorAt(20, 44), {0, 1, 0, 1}));        // above the window
  EXPECT_TRUE(Near(image.ColorAt(8, 8), {1, 1, 1, 1}));          // the window's first pixel
  EXPECT_TRUE(Near(image.ColorAt(31, 39), {1, 1, 1, 1}));        // and its last
  EXPECT_TRUE(Near(image.ColorAt(32, 20), {0, 1, 0, 1}));        // just right of it
  EXPECT_TRUE(Near(image.ColorAt(48, 16), {0, 0.5f, 0.5f, 1}));  // half blue over green
  EXPECT_TRUE(Near(image.ColorAt(60, 30), {0, 1, 0, 1}));
}

TEST_F(ScreenshotTest, ASlicedSpriteKeepsItsCornersAndStretchesItsEdgesAndCentre) {
  Canvas& canvas = MakeCanvas("Canvas");
  auto& scaler = canvas.sceneObject().AddComponent<CanvasScaler>();
  scaler.scaleFactor = 4;  // 16 × 12 units; the sprite's one-pixel border is 4 screen pixels
  Image& panel = Make("Panel", canvas.transform(), {1, 1}, {10, 6});  // pixels 4..44 × 4..28
  panel.sprite =
      std::make_shared<Sprite>("nine", NinePatch(), Rect{0, 0, 3, 3}, Vector2{0.5f, 0.5f}, Vector4{1, 1, 1, 1});
  panel.type = Image::Type::Sliced;
  // A screen pixel with the colour expected there in each mode, so the same points are checked for
  // the sliced and the simple image.
  struct Probe {
    int x, y;
    Color sliced, simple;
  };
  // Sliced, the borders take 4 pixels: columns 4 to 7 and 40 to 43, rows 4 to 7 and 24 to 27.
  // Simple, each texel is stretched to 40 / 3 = 13.3 columns and 24 / 3 = 8 rows. Pixels (10, 5)
  // and (9, 10) tell the modes apart: sliced they are past the corner, simple they still lie in
  // the first texel, which ends at column 17.3 and row 12.
  const Probe probes[] = {
      {5, 5, {1, 0, 0, 1}, {1, 0, 0, 1}},                                  // bottom-left corner
      {10, 5, {1, 0, 1, 1}, {1, 0, 0, 1}},                                 // bottom edge, just past the corner
      {42, 5, {0, 1, 0, 1}, {0, 1, 0, 1}},                                 // bottom-right corner
      {5, 15, {0, 1, 1, 1}, {0, 1, 1, 1}},                                 // left edge
      {9, 10, {1, 1, 1, 1}, {1, 0, 0, 1}},                                 // centre, near its corner
      {24, 15, {1, 1, 1, 1}, {1, 1, 1, 1}},                                // centre
      {42, 15, {0.502f, 0.502f, 0.502f, 1}, {0.502f, 0.502f, 0.502f, 1}},  // right edge
      {5, 26, {0, 0, 1, 1}, {0, 0, 1, 1}},                                 // top-left corner
      {20, 26, {1, 1, 0, 1}, {1, 1, 0, 1}},                                // top edge
      {42, 26, {1, 0.502f, 0, 1}, {1, 0.502f, 0, 1}},                      // top-right corner
      {2, 2, {0, 0, 0, 1}, {0, 0, 0, 1}},                                  // outside
  };
  RgbaImage image = ShotOfNextFrame();
  for (const Probe& p : probes) EXPECT_TRUE(Near(image.ColorAt(p.x, p.y), p.sliced)) << p.x << "," << p.y;
  // Leaves out the middle piece only: the left edge checked below is still drawn.
  panel.fillCenter = false;
  image = ShotOfNextFrame();
  EXPECT_TRUE(Near(image.ColorAt(24, 15), {0, 0, 0, 1}));  // the clear colour shows through
  EXPECT_TRUE(Near(image.ColorAt(5, 15), {0, 1, 1, 1}));
  // fillCenter is still false here, yet the simple probes expect white in the middle, so the flag
  // must matter to sliced images only.
  panel.type = Image::Type::Simple;
  image = ShotOfNextFrame();
  for (const Probe& p : probes) EXPECT_TRUE(Near(image.ColorAt(p.x, p.y), p.simple)) << p.x << "," << p.y;
}

}  // namespace
