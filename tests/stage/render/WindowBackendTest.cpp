// The window back end draws a draw list as the headless rasteriser does, keeps each texture
// uploaded once while its asset lives, and fits its screen into any window size.
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "stage/render/Png.h"
#include "stage/render/Rasterizer.h"
#include "stage/render/SdlRenderBackend.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowFixture.h"

using namespace Stage;

namespace {

DrawItem Quad(float x, float y, float w, float h, Color color) {
  DrawItem item;
  item.screen = {Vector2{x, y}, Vector2{x, y + h}, Vector2{x + w, y + h}, Vector2{x + w, y}};
  item.color = color;
  return item;
}

// 4×4 checks of four colours, bottom row first.
std::shared_ptr<Texture2D> Checks() {
  ImageData image{.width = 4, .height = 4, .rgba = {}};
  const std::uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 128}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      for (int c = 0; c < 4; ++c) image.rgba.push_back(colours[(x / 2) + 2 * (y / 2)][c]);
  return std::make_shared<Texture2D>("checks", std::move(image));
}

struct WindowBackendTest : WindowTest::DisplaySuite {};

// The window's picture of `list` and the rasteriser's, both written into `dir` to be looked at.
std::pair<RgbaImage, RgbaImage> DrawBoth(SdlRenderBackend& backend, const std::shared_ptr<DrawList>& list,
                                         const Testing::TempDir& dir, const std::string& name) {
  backend.Present(list);
  RgbaImage drawn = backend.Capture();
  RgbaImage expected = Rasterize(*list);
  EXPECT_EQ(WritePng(drawn, dir / ("window-" + name + ".png")), "");
  EXPECT_EQ(WritePng(expected, dir / ("raster-" + name + ".png")), "");
  return {std::move(drawn), std::move(expected)};
}

// Every kind of item the list holds, over each other, under clips, tinted and translucent.
std::shared_ptr<DrawList> AllKinds(int w, int h, const std::shared_ptr<Texture2D>& texture) {
  auto list = std::make_shared<DrawList>();
  list->width = w;
  list->height = h;
  list->clearColor = {0.1f, 0.2f, 0.3f, 1};
  list->items.push_back(Quad(10, 10, 200, 120, {1, 0.5f, 0, 1}));
  DrawItem textured = Quad(40, 40, 160, 160, {1, 1, 1, 0.8f});
  textured.texture = texture;
  list->items.push_back(textured);
  DrawItem part = Quad(220, 20, 64, 96, {0.5f, 1, 1, 1});  // a sprite's sub-rectangle of the texture
  part.texture = texture;
  part.uv = {0.5f, 0, 0.5f, 1};
  list->items.push_back(part);
  DrawItem rotated;  // a diamond: a tile in flight turns
  rotated.screen = {Vector2{150, 200}, Vector2{200, 250}, Vector2{250, 200}, Vector2{200, 150}};
  rotated.texture = texture;
  list->items.push_back(rotated);
  DrawItem masked = Quad(0, 0, static_cast<float>(w), static_cast<float>(h), {0, 0, 1, 0.5f});
  masked.clip = {100, 100, 50, 40};  // a rect mask
  list->items.push_back(masked);
  DrawItem label = Quad(20, 260, 260, 50, {1, 1, 1, 1});
  label.kind = DrawKind::Text;
  label.text = "Level 12 内存低";
  label.fontSize = 22;
  label.alignment = TextAnchor::MiddleCenter;
  label.caretIndex = 5;  // an input field's caret, before "12"
  label.caretWidth = 2;
  list->items.push_back(label);
  DrawItem emptyField = Quad(20, 200, 100, 40, {0, 0, 0, 1});
  emptyField.kind = DrawKind::Text;  // a focused field with nothing typed shows only its caret
  emptyField.fontSize = 22;
  emptyField.caretIndex = 0;
  list->items.push_back(emptyField);
  DrawItem clippedLabel = label;
  clippedLabel.screen = {Vector2{20, 320}, Vector2{20, 360}, Vector2{280, 360}, Vector2{280, 320}};
  clippedLabel.color = {1, 0.2f, 0.2f, 0.7f};
  clippedLabel.clip = {0, 300, 120, 100};
  clippedLabel.alignment = TextAnchor::MiddleLeft;
  list->items.push_back(clippedLabel);
  // Nine-sliced: one-texel corners kept at 20 pixels, the edges and the middle stretched; one
  // with its middle left out.
  for (const bool fillCenter : {true, false}) {
    DrawItem sliced = Quad(fillCenter ? 150 : 220, 130, 60, 100, {1, 1, 1, 1});
    sliced.texture = texture;
    sliced.sliced = true;
    sliced.fillCenter = fillCenter;
    sliced.sliceBorder = {20.0f / 60, 20.0f / 100, 20.0f / 60, 20.0f / 100};
    sliced.sliceUvBorder = {0.25f, 0.25f, 0.25f, 0.25f};
    list->items.push_back(sliced);
  }
  DrawItem turnedSliced = rotated;  // a sliced button turning as it pops up
  turnedSliced.screen = {Vector2{60, 330}, Vector2{100, 370}, Vector2{140, 330}, Vector2{100, 290}};
  turnedSliced.sliced = true;
  turnedSliced.sliceBorder = {0.25f, 0.25f, 0.25f, 0.25f};
  turnedSliced.sliceUvBorder = {0.25f, 0.25f, 0.25f, 0.25f};
  list->items.push_back(turnedSliced);
  return list;
}

TEST_F(WindowBackendTest, DrawsTheListAsTheRasteriserDoes) {
  auto window = OpenWindow(300, 400);
  ASSERT_TRUE(window);
  SdlRenderBackend backend(std::move(window));
  const ScreenInfo screen = backend.screen();
  ASSERT_EQ(screen.width, 300);
  ASSERT_EQ(screen.height, 400);
  auto texture = Checks();
  auto list = AllKinds(screen.width, screen.height, texture);
  const Testing::TempDir dir;
  const auto [drawn, expected] = DrawBoth(backend, list, dir, "all-kinds");
  const auto diff = WindowTest::Compare(drawn, expected, 6);
  ASSERT_GE(diff.pixels, 0) << "sizes differ";
  if (diff.map) {
    EXPECT_EQ(WritePng(*diff.map, dir / "diff-all-kinds.png"), "");
  }
  // Only pixels on the outlines of the two turned quads (about 310) may fall to the other side.
  EXPECT_LT(diff.pixels, 360) << "of " << diff.total << ", largest channel difference " << diff.largest;
  // Spot checks that both drew something at all.
  EXPECT_EQ(drawn.ColorAt(5, 5), expected.ColorAt(5, 5));
  EXPECT_GT(drawn.ColorAt(12, 12).r, 0.9f);
}

TEST_F(WindowBackendTest, DrawsParticleQuadsOverOneAnotherAsTheRasteriserDoes) {
  auto window = OpenWindow(120, 120);
  ASSERT_TRUE(window);
  SdlRenderBackend backend(std::move(window));
  auto list = std::make_shared<DrawList>();
  list->width = 120;
  list->height = 120;
  list->clearColor = Color::black();
  for (const bool textured : {false, true}) {
    DrawItem quads;
    quads.kind = DrawKind::Quads;
    // One texel colour: the software renderer places texel edges in triangles a texel apart
    // from the rasteriser (see DrawTurned), which is not what this compares.
    if (textured)
      quads.texture = std::make_shared<Texture2D>(
          "spark", ImageData{.width = 2,
                             .height = 2,
                             .rgba = {255, 200, 100, 200, 255, 200, 100, 200, 255, 200, 100, 200, 255, 200, 100, 200}});
    // Overlapping translucent squares, each its own colour: every one blends over the last.
    for (int k = 0; k < 6; ++k) {
      const float x = 10 + 12.0f * static_cast<float>(k), y = textured ? 64.0f : 10.0f, size = 40;
      const Color c{k % 2 == 0 ? 1.0f : 0.2f, 0.3f + 0.1f * static_cast<float>(k), 1 - 0.15f * static_cast<float>(k),
                    0.6f};
      const Vector2 corners[4] = {{x, y}, {x, y + size}, {x + size, y + size}, {x + size, y}};
      const Vector2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
      for (int i = 0; i < 4; ++i)
        quads.vertices.push_back({Vector3{corners[i].x, corners[i].y, 0}, corners[i], uvs[i], c});
    }
    list->items.push_back(quads);
  }
  const Testing::TempDir dir;
  const auto [drawn, expected] = DrawBoth(backend, list, dir, "particles");
  if (std::getenv("KORROW_KEEP_TEST_FILES")) std::printf("particles: %s\n", dir.path().c_str());
  const auto diff = WindowTest::Compare(drawn, expected, 6);
  ASSERT_GE(diff.pixels, 0) << "sizes differ";
  // Only pixels along the squares' edges may fall to the other side.
  EXPECT_LT(diff.pixels, 300) << "of " << diff.total << ", largest channel difference " << diff.largest;
  EXPECT_GT(drawn.ColorAt(55, 30).r, 0.3f);  // where several squares overlap
  EXPECT_EQ(drawn.ColorAt(115, 5), expected.ColorAt(115, 5));
}

TEST_F(WindowBackendTest, TexturesUploadOnceAndGoWithTheirAsset) {
  auto window = OpenWindow(64, 64);
  ASSERT_TRUE(window);
  SdlRenderBackend backend(std::move(window));
  auto texture = Checks();
  auto list = AllKinds(64, 64, texture);
  for (int frame = 0; frame < 3; ++frame) backend.Present(list);
  EXPECT_EQ(backend.uploads(), 1);
  EXPECT_EQ(backend.uploadedTextures(), 1u);
  // The list and the asset go; the next frame drops the upload.
  list.reset();
  texture.reset();
  auto empty = std::make_shared<DrawList>();
  empty->width = 64;
  empty->height = 64;
  backend.Present(empty);
  EXPECT_EQ(backend.uploadedTextures(), 0u);
}

TEST_F(WindowBackendTest, TheScreenKeepsTheAuthoredAspectInAnyWindow) {
  struct Case {
    int windowW, windowH;
    PixelArea area;
  };
  const Case cases[] = {
      {720, 1280, {0, 0, 720, 1280}},    // the authored size
      {900, 1000, {169, 0, 562, 1000}},  // wider: bars left and right
      {360, 1000, {0, 180, 360, 640}},   // taller: bars above and below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.windowW) + "x" + std::to_string(c.windowH));
    EXPECT_EQ(FitAspect(c.windowW, c.windowH, 720, 1280), c.area);
  }
  auto window = OpenWindow();
  ASSERT_TRUE(window);
  SdlRenderBackend backend(std::move(window));
  EXPECT_EQ(backend.screen().width, 720);
  EXPECT_EQ(backend.screen().height, 1280);
  SDL_SetWindowSize(backend.window().window(), 900, 1000);
  SDL_PumpEvents();
  EXPECT_EQ(backend.window().ScreenArea(), (PixelArea{169, 0, 562, 1000}));
  EXPECT_EQ(backend.screen().width, 720);  // the game's screen stays the phone's
  EXPECT_EQ(backend.screen().height, 1280);
}

// Shine bands: flat and textured, upright and turned, hard and soft.
std::shared_ptr<DrawList> Shines(const std::shared_ptr<Texture2D>& texture) {
  auto list = std::make_shared<DrawList>();
  list->width = 200;
  list->height = 120;
  list->clearColor = {0.1f, 0.1f, 0.2f, 1};
  DrawItem flat = Quad(10, 10, 120, 40, {0.4f, 0.3f, 0.5f, 1});
  flat.shine = Shine{.location = 0.5f, .width = 0.3f, .softness = 1, .rotation = 30, .color = {1, 0.9f, 0.5f, 1}};
  list->items.push_back(flat);
  DrawItem textured = Quad(20, 60, 160, 50, {1, 1, 1, 1});
  textured.texture = texture;  // its translucent quarter takes less light
  textured.shine = Shine{.location = 0.4f, .width = 0.2f, .softness = 0, .rotation = 0, .brightness = 0.8f};
  list->items.push_back(textured);
  return list;
}

TEST_F(WindowBackendTest, ShineBandsLightWhatTheRasteriserLights) {
  auto window = OpenWindow(200, 120);
  ASSERT_TRUE(window);
  SdlRenderBackend backend(std::move(window));
  auto list = Shines(Checks());
  const Testing::TempDir dir;
  const auto [drawn, expected] = DrawBoth(backend, list, dir, "shine");
  // SDL shades thin triangles a few levels off.
  const auto diff = WindowTest::Compare(drawn, expected, 12);
  ASSERT_GE(diff.pixels, 0) << "sizes differ";
  if (diff.map) (void)WritePng(*diff.map, dir / "diff-shine.png");
  // The hard band's two edges (50 pixels tall) may round to the other side.
  EXPECT_LT(diff.pixels, 130) << "of " << diff.total << ", largest channel difference " << diff.largest;
  EXPECT_GT(drawn.ColorAt(70, 30).r, 0.9f) << "the band's middle on the flat quad";
  EXPECT_NEAR(drawn.ColorAt(15, 30).r, 0.4f, 0.02f) << "outside the band";
}

TEST_F(WindowBackendTest, ChangedPixelsAreUploadedAgain) {
  auto window = OpenWindow(64, 64);
  ASSERT_TRUE(window);
  SdlRenderBackend backend(std::move(window));
  auto texture = Checks();
  auto list = std::make_shared<DrawList>();
  list->width = list->height = 64;
  DrawItem quad = Quad(0, 0, 64, 64, Color::white());
  quad.texture = texture;
  list->items.push_back(quad);
  backend.Present(list);
  EXPECT_EQ(backend.Capture().ColorAt(5, 5), Color(1, 0, 0, 1));
  for (std::uint8_t& byte : texture->EditPixels()) byte = 255;  // a new video frame, say
  backend.Present(list);
  EXPECT_EQ(backend.Capture().ColorAt(5, 5), Color(1, 1, 1, 1));
  EXPECT_EQ(backend.uploads(), 2);
  texture->SetPixels(ImageData{.width = 2, .height = 2, .rgba = std::vector<std::uint8_t>(16, 0)});
  backend.Present(list);
  EXPECT_EQ(backend.Capture().ColorAt(5, 5).a, 1) << "drawn over the opaque clear colour";
  EXPECT_EQ(backend.Capture().ColorAt(5, 5).r, 0);
  EXPECT_EQ(backend.uploadedTextures(), 1u) << "a new size replaces the upload";
}

TEST_F(WindowBackendTest, ACamerasListIsDrawnIntoItsTextureAsTheRasteriserDrawsIt) {
  auto window = OpenWindow(64, 64);
  ASSERT_TRUE(window);
  SdlRenderBackend backend(std::move(window));
  auto list = AllKinds(96, 80, Checks());
  Texture2D target("camera", {});
  backend.RenderToTexture(*list, target);
  ASSERT_EQ(target.width(), 96);
  ASSERT_EQ(target.height(), 80);
  const RgbaImage expected = Rasterize(*list);
  long different = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 96; ++x) {
      const Color a = target.GetPixel(x, y), b = expected.ColorAt(x, y);
      if (std::fabs(a.r - b.r) > 0.03f || std::fabs(a.g - b.g) > 0.03f || std::fabs(a.b - b.b) > 0.03f) ++different;
    }
  EXPECT_LT(different, 60) << "of " << 96 * 80;
  EXPECT_EQ(target.GetPixel(12, 12), expected.ColorAt(12, 12));
  EXPECT_EQ(backend.Capture().width, 0) << "the screen was not drawn";
}

}  // namespace
