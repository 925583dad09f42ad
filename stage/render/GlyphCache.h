#pragma once
// Glyphs rasterised once per face, size and style and kept in coverage atlas pages, which the
// CPU rasteriser samples and the window back end uploads as textures. One cache serves both,
// so a text measures and draws the same headless and in a window.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "stage/render/FontFiles.h"

namespace Stage {

// A square page of 8-bit coverage, the top row first.
struct GlyphPage {
  static constexpr int kSize = 1024;
  std::vector<std::uint8_t> coverage = std::vector<std::uint8_t>(static_cast<std::size_t>(kSize) * kSize, 0);
  // Bumped whenever glyphs are added, so uploaded copies know to refresh.
  std::uint64_t version = 0;
  // Shelf packing: the current shelf's top, height and the next free column.
  int shelfTop = 0, shelfHeight = 0, shelfX = 0;
};

struct Glyph {
  int page = -1;     // -1: nothing to draw (a space)
  int x = 0, y = 0;  // in the page, from its top-left
  int width = 0, height = 0;
  int left = 0;     // from the pen to the bitmap's left edge
  int top = 0;      // from the line's top down to the bitmap's top edge
  int advance = 0;  // pen move after the glyph
};

// The metrics of a face at a size: every line of text is lineHeight tall.
struct LineMetrics {
  int lineHeight = 0;
  int ascent = 0;
};

class GlyphCache {
 public:
  explicit GlyphCache(FontFiles files = FontFiles::Installed());
  ~GlyphCache();
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;

  // The glyph of a character; a character neither face has draws as the Latin face's
  // missing-glyph box. Sizes are whole pixels (at least 1).
  [[nodiscard]] const Glyph& Get(char32_t codepoint, int pixelSize, FontStyle style = FontStyle::Regular);
  [[nodiscard]] LineMetrics Metrics(int pixelSize, FontStyle style = FontStyle::Regular);
  // Whether the character comes from the fallback face (tests: Chinese text is not boxes).
  [[nodiscard]] bool UsesFallback(char32_t codepoint, int pixelSize);

  [[nodiscard]] const std::vector<GlyphPage>& pages() const { return pages_; }
  // The first error met opening fonts (a missing file), empty while all is well.
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  struct Faces;
  Glyph Render(char32_t codepoint, int pixelSize, FontStyle style);
  bool Place(int width, int height, Glyph& glyph);

  std::unique_ptr<Faces> faces_;
  std::unordered_map<std::uint64_t, Glyph> glyphs_;
  std::vector<GlyphPage> pages_;
  std::string error_;
};

// Decodes UTF-8; malformed bytes read as U+FFFD, one per byte.
[[nodiscard]] std::u32string DecodeUtf8(std::string_view text);

}  // namespace Stage
