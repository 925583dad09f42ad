#pragma once
// Text laid out in whole pixels inside a box: lines broken at spaces and between Chinese
// characters to fit the width and at line feeds, each line aligned, the block placed by the
// anchor. Both back ends draw from the same layout, so text looks the same in each.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "stage/math/Color.h"
#include "stage/math/Vector.h"
#include "stage/render/DrawList.h"
#include "stage/render/GlyphCache.h"

namespace Stage {

// One character with its look; plain text is a row of these with one look.
struct StyledChar {
  char32_t codepoint = 0;
  int pixelSize = 14;
  FontStyle style = FontStyle::Regular;
  Color color = Color::white();  // multiplies the item's colour
};

struct PlacedGlyph {
  int page = 0;               // the cache's page
  int u = 0, v = 0;           // the bitmap's top-left in the page
  int width = 0, height = 0;  // bitmap size
  int x = 0, y = 0;           // its top-left from the box's top-left, y down
  Color color = Color::white();
};

// Where a caret stands before a character: its column and top from the box's top-left (y
// down) and the height of its line.
struct CaretStop {
  int x = 0, y = 0;
  int height = 0;
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  // Before each character, and after the last; a character a line break swallowed (a line
  // feed, the spaces that end a wrapped line) stands at the end of its line.
  std::vector<CaretStop> carets;
  int lines = 0;
  int width = 0;   // of the widest line
  int height = 0;  // of the block of lines
};

// `boxWidth` <= 0 does not wrap.
[[nodiscard]] TextLayout LayOutText(GlyphCache& cache, const std::vector<StyledChar>& chars, float boxWidth,
                                    float boxHeight, TextAnchor alignment);
[[nodiscard]] std::vector<StyledChar> PlainChars(std::string_view utf8, int pixelSize);
// The size a text takes: its widest line and its height, wrapped to `wrapWidth` when above 0.
[[nodiscard]] Vector2 MeasureText(GlyphCache& cache, std::string_view utf8, int pixelSize, float wrapWidth = 0);

// The box of a text item in screen pixels (its corners' bounds).
struct TextBox {
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
  [[nodiscard]] static TextBox Of(const DrawItem& item);
  // Screen pixel column and y-up row just above the box's top-left, where layouts start.
  [[nodiscard]] int originX() const;
  [[nodiscard]] int originTop() const;
};

// Layouts of the texts drawn lately, so an unchanged label is not laid out again each frame.
class TextLayoutCache {
 public:
  explicit TextLayoutCache(GlyphCache& glyphs) : glyphs_(glyphs) {}
  [[nodiscard]] const TextLayout& Get(const DrawItem& item);
  // Where the item's caret stands (its `caretIndex`, clamped to the text); in an empty text,
  // where the text would begin.
  [[nodiscard]] CaretStop Caret(const DrawItem& item);
  [[nodiscard]] GlyphCache& glyphs() { return glyphs_; }

 private:
  struct Key {
    std::string text;
    int pixelSize;
    int width, height;  // box size in 1/64 pixels
    TextAnchor alignment;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept;
  };
  GlyphCache& glyphs_;
  std::unordered_map<Key, TextLayout, KeyHash> layouts_;
  Key probe_;  // reused so a lookup does not allocate
};

}  // namespace Stage
