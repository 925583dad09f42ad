/*
 * Builds small draw lists by hand, rasterises them in memory and compares chosen pixels with
 * colours worked out from the blend, then takes images out to PNG files and back. Quad and
 * Quadrants supply geometry and texture, and Near absorbs the rounding to 8 bits. Pixel (0, 0) is
 * the bottom-left one, so every expected position reads with y up. The PNG calls return an error
 * text, empty on success, and work inside a temporary folder made by each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "stage/render/Png.h"
#include "stage/render/Rasterizer.h"
#include "tests/support/TempDir.h"

using namespace Stage;

namespace {

// Pixel colours compared in 8-bit steps.
::testing::AssertionResult Near(Color actual, Color expected, float eps = 1.5f / 255) {
  // The default tolerance allows a channel to be one 8-bit step off but not two. A blend to 0.5
  // needs it: 0.5 × 255 is 127.5, so the stored value can only be 127 or 128.
  const bool close = std::fabs(actual.r - expected.r) <= eps && std::fabs(actual.g - expected.g) <= eps &&
                     std::fabs(actual.b - expected.b) <= eps && std::fabs(actual.a - expected.a) <= eps;
  if (close) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " is not " << expected;
}

DrawItem Quad(float x, float y, float w, float h, Color color) {
  DrawItem item;
  // Corners run bottom-left, top-left, top-right, bottom-right. Keep this order, because the
  // texture tests depend on which corner gets which end of the uv rectangle.
  item.screen = {Vector2{x, y}, Vector2{x, y + h}, Vector2{x + w, y + h}, Vector2{x + w, y}};
  item.color = color;
  return item;
}

// 2×2 texture: red, green (bottom row), blue, white (top row).
std::shared_ptr<Texture2D> Quadrants() {
  ImageData image{
      .width = 2, .height = 2, .rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}};
  return std::make_shared<Texture2D>("quadrants", std::move(image));
}

TEST(RasterizerTest, FlatQuadsBlendInOrderInsideTheirClip) {
  DrawList list{.width = 8, .height = 8, .clearColor = Color::black()};
  list.items.push_back(Quad(0, 0, 4, 8, {1, 0, 0, 1}));
  list.items.push_back(Quad(2, 0, 4, 8, {0, 0, 1, 0.5f}));  // half over the red
  DrawItem clipped = Quad(0, 0, 8, 8, Color::white());
  // Leaves the full-size white quad a single pixel, (7, 7), so its neighbour (6, 7) must stay
  // black.
  clipped.clip = {7, 7, 1, 1};
  list.items.push_back(clipped);
  const RgbaImage image = Rasterize(list);
  ASSERT_EQ(image.width, 8);
  EXPECT_TRUE(Near(image.ColorAt(0, 3), {1, 0, 0, 1}));
  // Half-transparent blue over red gives 0.5 × blue + 0.5 × red. Two columns on, the same blue
  // lies over black and gives (0, 0, 0.5). It ends at x = 6, so column 6 keeps the clear colour.
  EXPECT_TRUE(Near(image.ColorAt(3, 3), {0.5f, 0, 0.5f, 1}));
  EXPECT_TRUE(Near(image.ColorAt(5, 3), {0, 0, 0.5f, 1}));
  EXPECT_TRUE(Near(image.ColorAt(6, 3), Color::black()));
  EXPECT_TRUE(Near(image.ColorAt(7, 7), Color::white()));
  EXPECT_TRUE(Near(image.ColorAt(6, 7), Color::black()));
}

TEST(RasterizerTest, TexturedQuadSamplesItsUvRectTintedByColour) {
  DrawList list{.width = 4, .height = 4, .clearColor = Color::clear()};
  DrawItem whole = Quad(0, 0, 4, 4, Color::white());
  whole.texture = Quadrants();
  list.items.push_back(whole);
  RgbaImage image = Rasterize(list);
  EXPECT_TRUE(Near(image.ColorAt(0, 0), {1, 0, 0, 1}));  // bottom-left texel at the bottom-left
  EXPECT_TRUE(Near(image.ColorAt(3, 0), {0, 1, 0, 1}));
  EXPECT_TRUE(Near(image.ColorAt(0, 3), {0, 0, 1, 1}));
  EXPECT_TRUE(Near(image.ColorAt(3, 3), {1, 1, 1, 1}));

  DrawItem part = Quad(0, 0, 4, 4, {0.5f, 0.5f, 0.5f, 1});
  part.texture = Quadrants();
  // Origin and size, not two corners: u and v both run from 0.5 to 1, the top-right quarter. White
  // times the 0.5 tint gives the grey expected at both ends.
  part.uv = {0.5f, 0.5f, 0.5f, 0.5f};  // only the white texel
  list.items = {part};
  image = Rasterize(list);
  EXPECT_TRUE(Near(image.ColorAt(0, 0), {0.5f, 0.5f, 0.5f, 1}));
  EXPECT_TRUE(Near(image.ColorAt(3, 3), {0.5f, 0.5f, 0.5f, 1}));
}

TEST(RasterizerTest, RotatedQuadCoversItsDiamondOnlyAndTheDiagonalOnce) {
  DrawList list{.width = 9, .height = 9, .clearColor = Color::black()};
  DrawItem diamond;
  // Centred on (4.5, 4.5), the middle of pixel (4, 4), where both diagonals cross. Whichever
  // diagonal splits the quad into triangles, that pixel lies on the seam, and blending it twice
  // would give 0.75 instead of 0.5.
  diamond.screen = {Vector2{4.5f, 0.5f}, Vector2{0.5f, 4.5f}, Vector2{4.5f, 8.5f}, Vector2{8.5f, 4.5f}};
  diamond.color = {1, 1, 1, 0.5f};
  list.items.push_back(diamond);
  const RgbaImage image = Rasterize(list);
  EXPECT_TRUE(Near(image.ColorAt(4, 4), {0.5f, 0.5f, 0.5f, 1}));  // on the shared diagonal: blended once
  EXPECT_TRUE(Near(image.ColorAt(2, 4), {0.5f, 0.5f, 0.5f, 1}));
  EXPECT_TRUE(Near(image.ColorAt(0, 0), Color::black()));
  EXPECT_TRUE(Near(image.ColorAt(8, 8), Color::black()));
}

TEST(RasterizerTest, QuadsItemsBlendEachQuadOverTheOnesBefore) {
  DrawList list{.width = 8, .height = 8, .clearColor = Color::black()};
  DrawItem quads;
  quads.kind = DrawKind::Quads;
  auto add = [&quads](float x, float y, float size, Color c) {
    // Each call appends four vertices, so one item carries several quads and their order in the
    // list is the blend order.
    for (const Vector2 corner :
         {Vector2{x, y}, Vector2{x, y + size}, Vector2{x + size, y + size}, Vector2{x + size, y}})
      quads.vertices.push_back({Vector3{corner.x, corner.y, 0}, corner, {}, c});
  };
  add(0, 0, 4, {1, 1, 1, 0.5f});
  // The squares span 0 to 4 and 2 to 6, so they share pixels 2 and 3 on each axis. There the first
  // leaves 0.5 and the second gives 0.5 + 0.5 × 0.5 = 0.75.
  add(2, 2, 4, {1, 1, 1, 0.5f});  // over the first one's top-right corner
  list.items.push_back(quads);
  const RgbaImage image = Rasterize(list);
  EXPECT_TRUE(Near(image.ColorAt(0, 0), {0.5f, 0.5f, 0.5f, 1}));
  EXPECT_TRUE(Near(image.ColorAt(1, 1), {0.5f, 0.5f, 0.5f, 1}));     // on a diagonal: once
  EXPECT_TRUE(Near(image.ColorAt(3, 3), {0.75f, 0.75f, 0.75f, 1}));  // both quads
  EXPECT_TRUE(Near(image.ColorAt(5, 5), {0.5f, 0.5f, 0.5f, 1}));
  EXPECT_TRUE(Near(image.ColorAt(7, 7), Color::black()));
}

TEST(RasterizerTest, TextDrawsInsideItsRectangleInItsColour) {
  DrawList list{.width = 64, .height = 32, .clearColor = Color::black()};
  DrawItem text = Quad(0, 0, 64, 32, {0, 1, 0, 1});
  text.kind = DrawKind::Text;
  text.text = "HI 通";
  text.fontSize = 16;
  text.alignment = TextAnchor::MiddleCenter;
  list.items.push_back(text);
  const RgbaImage image = Rasterize(list);
  int lit = 0, litOutsideMiddle = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x)
      if (image.ColorAt(x, y).g > 0.5f) {
        ++lit;
        // Text starting at the left edge would light some of the first 8 columns; centred text has
        // to leave both 8-pixel margins dark.
        if (x < 8 || x >= 56) ++litOutsideMiddle;
      }
  EXPECT_GT(lit, 20);
  EXPECT_EQ(litOutsideMiddle, 0);  // centred, not left-aligned
}

TEST(RasterizerTest, PngRoundTripKeepsEveryPixel) {
  const Testing::TempDir dir;
  RgbaImage image(3, 2);
  // 3 × 2 pixels of 4 bytes make 24 values, 0 to 230, with no wrap-around. All differ, so a
  // swapped row, channel or altered alpha shows up.
  for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>(i * 10);
  const auto path = dir / "shot.png";
  ASSERT_EQ(WritePng(image, path), "");
  // A successful write must not leave its partial file beside the finished one.
  EXPECT_FALSE(std::filesystem::exists(dir / "shot.png.part"));
  RgbaImage back;
  ASSERT_EQ(ReadPng(path, back), "");
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.pixels, image.pixels);
}

TEST(RasterizerTest, PngFailuresAreReportedAndLeaveNothingBehind) {
  const Testing::TempDir dir;
  RgbaImage out;
  EXPECT_NE(WritePng(RgbaImage{}, dir / "empty.png"), "");
  EXPECT_FALSE(std::filesystem::exists(dir / "empty.png"));
  EXPECT_NE(WritePng(RgbaImage(2, 2), dir / "no-such-folder" / "x.png"), "");
  EXPECT_NE(ReadPng(dir / "missing.png", out), "");
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // ReadPng opens it.
  std::ofstream(dir / "junk.png") << "not a picture";
  const std::string error = ReadPng(dir / "junk.png", out);
  EXPECT_NE(error.find("junk.png"), std::string::npos) << error;
  // Holds after two failed reads into the same image: neither may leave pixels in it.
  EXPECT_TRUE(out.empty());
}

}  // namespace
