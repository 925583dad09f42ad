// Text through the shared glyph cache: placement by anchor, wrapping, size, colour, clipping
// and the Chinese fallback face, as the null back end draws it.
#include <gtest/gtest.h>

#include <filesystem>

#include "stage/render/GlyphCache.h"
#include "stage/render/Png.h"
#include "stage/render/Rasterizer.h"
#include "stage/render/TextLayout.h"
#include "tests/support/TempDir.h"

using namespace Stage;

namespace {

DrawItem TextItem(float x, float y, float w, float h, std::string text, float size, TextAnchor anchor,
                  Color color = Color::white()) {
  DrawItem item;
  item.kind = DrawKind::Text;
  item.screen = {Vector2{x, y}, Vector2{x, y + h}, Vector2{x + w, y + h}, Vector2{x + w, y}};
  item.text = std::move(text);
  item.fontSize = size;
  item.alignment = anchor;
  item.color = color;
  return item;
}

struct Ink {
  int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1, count = 0;
  [[nodiscard]] bool any() const { return count > 0; }
};

// The bounds of the pixels that differ from black.
Ink InkOf(const RgbaImage& image) {
  Ink ink;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const Color p = image.ColorAt(x, y);
      if (p.r + p.g + p.b < 0.25f) continue;
      ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
      ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
      ++ink.count;
    }
  return ink;
}

struct TextTest : ::testing::Test {
  GlyphCache glyphs;
  TextLayoutCache texts{glyphs};

  RgbaImage Draw(const DrawItem& item, int w = 200, int h = 120) {
    DrawList list{.width = w, .height = h, .clearColor = Color::black()};
    list.items.push_back(item);
    return Rasterize(list, texts);
  }
};

TEST_F(TextTest, FontsAreInstalled) {
  EXPECT_EQ(FontFiles::Installed().Check(), "");
  EXPECT_EQ(glyphs.error(), "");
}

// The box is (20, 10)-(180, 110); the ink of "Wq" sits at the side the anchor names.
TEST_F(TextTest, EachAnchorPlacesTheBlockAtItsSideOfTheBox) {
  struct Case {
    TextAnchor anchor;
    int column, row;  // 0 left / top, 1 middle, 2 right / bottom
  };
  const Case cases[] = {
      {TextAnchor::UpperLeft, 0, 0},  {TextAnchor::UpperCenter, 1, 0},  {TextAnchor::UpperRight, 2, 0},
      {TextAnchor::MiddleLeft, 0, 1}, {TextAnchor::MiddleCenter, 1, 1}, {TextAnchor::MiddleRight, 2, 1},
      {TextAnchor::LowerLeft, 0, 2},  {TextAnchor::LowerCenter, 1, 2},  {TextAnchor::LowerRight, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.anchor));
    const Ink ink = InkOf(Draw(TextItem(20, 10, 160, 100, "Wq", 24, c.anchor)));
    ASSERT_TRUE(ink.any());
    const double centreX = (ink.minX + ink.maxX) / 2.0, centreY = (ink.minY + ink.maxY) / 2.0;
    switch (c.column) {
      case 0: EXPECT_LE(ink.minX, 24); break;
      case 1: EXPECT_NEAR(centreX, 100, 4); break;
      case 2: EXPECT_GE(ink.maxX, 175); break;
    }
    // y is up: the top of the box is at 110.
    switch (c.row) {
      case 0: EXPECT_GE(ink.maxY, 100); break;
      case 1: EXPECT_NEAR(centreY, 60, 6); break;
      case 2: EXPECT_LE(ink.minY, 20); break;
    }
    EXPECT_GE(ink.minX, 20);
    EXPECT_LE(ink.maxX, 180);
  }
}

TEST_F(TextTest, LinesWrapAtSpacesAndBetweenChineseCharactersWithinTheWidth) {
  struct Case {
    const char* text;
    float width;
    int lines;
  };
  const Case cases[] = {
      {"one two three four", 0, 1},       // no width: one line
      {"one two three four", 90, 2},      // "one two" / "three four"
      {"one\ntwo", 500, 2},               // a line feed always breaks
      {"unbreakable", 30, 0},             // cut inside the word: as many lines as it takes
      {"加载失败资源内存低卸载", 60, 0},  // no spaces: breaks between characters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TextLayout layout = LayOutText(glyphs, PlainChars(c.text, 16), c.width, 0, TextAnchor::UpperLeft);
    if (c.lines > 0) {
      EXPECT_EQ(layout.lines, c.lines);
    } else {
      EXPECT_GT(layout.lines, 1);
    }
    if (c.width > 0) {
      EXPECT_LE(layout.width, c.width);
      for (const PlacedGlyph& g : layout.glyphs) EXPECT_LE(static_cast<float>(g.x + g.width), c.width + 2);
    }
  }
  // Words stay whole: "three" starts the second line.
  const TextLayout words = LayOutText(glyphs, PlainChars("one two three four", 16), 90, 0, TextAnchor::UpperLeft);
  const Vector2 oneTwo = MeasureText(glyphs, "one two", 16);
  EXPECT_EQ(words.width, static_cast<int>(MeasureText(glyphs, "three four", 16).x));
  EXPECT_LT(oneTwo.x, 90);
}

TEST_F(TextTest, SizeScalesTheTextAndColourTintsIt) {
  const Vector2 small = MeasureText(glyphs, "Hello", 12);
  const Vector2 large = MeasureText(glyphs, "Hello", 36);
  EXPECT_NEAR(large.x / small.x, 3, 0.4);
  EXPECT_NEAR(large.y / small.y, 3, 0.4);

  const RgbaImage image = Draw(TextItem(0, 0, 200, 120, "IIII", 40, TextAnchor::MiddleCenter, {1, 0.5f, 0, 1}));
  int solid = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const Color p = image.ColorAt(x, y);
      if (p.r == 1) {
        ++solid;
        EXPECT_NEAR(p.g, 128 / 255.0, 1.5 / 255);
        EXPECT_EQ(p.b, 0);
      }
    }
  EXPECT_GT(solid, 100);  // the stems of the I's are fully covered
}

TEST_F(TextTest, NothingShowsOutsideTheClip) {
  DrawItem item = TextItem(0, 0, 200, 120, "MMMMMMMM", 40, TextAnchor::MiddleCenter);
  item.clip = {0, 0, 100, 120};
  const Ink ink = InkOf(Draw(item));
  ASSERT_TRUE(ink.any());
  EXPECT_LT(ink.maxX, 100);
  EXPECT_GT(ink.maxX, 90);
}

// The system's own log texts are Chinese: they come from the fallback face, each character
// its own glyph, not the missing-glyph box.
TEST_F(TextTest, ChineseLogTextDrawsWithGlyphsNotBoxes) {
  const std::string text = "内存低，卸载资源！";
  EXPECT_TRUE(glyphs.UsesFallback(U'内', 32));
  EXPECT_FALSE(glyphs.UsesFallback(U'A', 32));
  // Boxes would all be the same picture; real glyphs differ from each other.
  const Glyph& a = glyphs.Get(U'内', 32);
  const Glyph& b = glyphs.Get(U'载', 32);
  const Glyph box = glyphs.Get(U'\U0010FFFD', 32);  // a private character neither face has
  ASSERT_GE(a.page, 0);
  auto picture = [&](const Glyph& g) {
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x)
        pixels.push_back(
            glyphs.pages()[static_cast<std::size_t>(g.page)]
                .coverage[static_cast<std::size_t>(g.y + y) * GlyphPage::kSize + static_cast<std::size_t>(g.x + x)]);
    return pixels;
  };
  EXPECT_NE(picture(a), picture(b));
  if (box.page >= 0) {
    EXPECT_NE(picture(a), picture(box));
  }

  const RgbaImage image = Draw(TextItem(0, 0, 360, 60, text, 32, TextAnchor::MiddleCenter), 360, 60);
  const Ink ink = InkOf(image);
  EXPECT_GT(ink.maxX - ink.minX, 250);  // nine characters side by side
  const Testing::TempDir dir;
  const auto out = dir / "chinese-log-text.png";
  EXPECT_EQ(WritePng(image, out), "");
}

}  // namespace

namespace {

// Styled runs: a bold, larger, red word among plain white ones; its glyphs are its own.
TEST_F(TextTest, RichRunsDrawInTheirColourSizeAndWeight) {
  DrawItem item = TextItem(0, 0, 300, 100, "", 20, TextAnchor::MiddleLeft);
  item.runs = {{.text = "plain ", .color = Color::white(), .fontSize = 20},
               {.text = "BIG", .color = {1, 0, 0, 1}, .fontSize = 40, .bold = true},
               {.text = " end", .color = Color::white(), .fontSize = 20}};
  for (const auto& run : item.runs) item.text += run.text;
  const RgbaImage image = Draw(item, 300, 100);
  int redTop = -1, whiteTop = -1;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const Color c = image.ColorAt(x, y);
      if (c.r > 0.9f && c.g < 0.1f) redTop = std::max(redTop, y);
      if (c.r > 0.9f && c.g > 0.9f) whiteTop = std::max(whiteTop, y);
    }
  ASSERT_GE(redTop, 0) << "the red run did not draw";
  ASSERT_GE(whiteTop, 0);
  EXPECT_GT(redTop, whiteTop + 8);  // the 40-pixel run stands taller
  // Bold is a face of its own: a different, wider picture than the regular letter.
  EXPECT_GT(glyphs.Get(U'B', 40, FontStyle::Bold).advance, glyphs.Get(U'B', 40).advance);
}

}  // namespace
