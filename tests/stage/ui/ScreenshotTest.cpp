#include "UiFixture.h"

#include <filesystem>

#include "stage/render/Png.h"
#include "stage/scene/ObjectFile.h"
#include "stage/ui/Text.h"

using namespace UiTest;

namespace {

struct ScreenshotTest : UiFixture {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("korrow-shot-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
       std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  ScreenshotTest() {
    screen.SetScreen({.width = 64, .height = 48});
    std::filesystem::create_directories(dir);
  }
  ~ScreenshotTest() override { std::filesystem::remove_all(dir); }

  RgbaImage ShotOfNextFrame() {
    app.Step(1.0 / 30);
    const auto path = dir / "shot.png";
    EXPECT_EQ(app.Module<RenderSystem>().SaveScreenshot(path), "");
    RgbaImage image;
    EXPECT_EQ(ReadPng(path, image), "");
    return image;
  }
};

::testing::AssertionResult Near(Color actual, Color expected) {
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
  EXPECT_NE(app.Module<RenderSystem>().SaveScreenshot(dir / "none.png"), "");
  EXPECT_FALSE(std::filesystem::exists(dir / "none.png"));
}

TEST_F(ScreenshotTest, ASmallSceneIsRasterisedInDrawingOrder) {
  Canvas& canvas = MakeCanvas("Canvas");
  Make("Background", canvas.transform(), {0, 0}, {64, 48}, {0, 0, 1, 1});
  Image& tile = Make("Tile", canvas.transform(), {8, 8}, {16, 16});
  tile.sprite = std::make_shared<Sprite>("tile", TwoTone(), Rect{0, 0, 2, 1});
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

TEST_F(ScreenshotTest, ATemplateFileWithInterfaceComponentsLoadsAndDraws) {
  auto sprite = std::make_shared<Sprite>("tile", TwoTone(), Rect{1, 0, 1, 1});
  ObjectFileOptions options;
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
  ASSERT_TRUE(read) << read.error();
  SceneObject& hud = Scenes().activeScene().Add(std::move(*read));
  ASSERT_NE(hud.GetComponent<Canvas>(), nullptr);
  EXPECT_EQ(hud.GetComponent<Canvas>()->sortingOrder, 2);
  const Image* badge = hud.transform().Find("Badge")->sceneObject().GetComponent<Image>();
  ASSERT_NE(badge, nullptr);
  EXPECT_FALSE(badge->raycastTarget);
  EXPECT_EQ(badge->sprite, sprite);

  const RgbaImage image = ShotOfNextFrame();
  EXPECT_TRUE(Near(image.ColorAt(6, 6), {0, 1, 1, 1}));  // the sprite is the cyan texel
  int red = 0;
  for (int y = 14; y < 34; ++y)
    for (int x = 2; x < 62; ++x) red += image.ColorAt(x, y).r > 0.5f ? 1 : 0;
  EXPECT_GT(red, 10);  // the label's digits
  const DrawItem* label = screen.lastFrame().Find("Label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->kind, DrawKind::Text);
  EXPECT_EQ(label->text, "12");
}

}  // namespace
