/*
 * Turns characters into coverage bitmaps packed into atlas pages, using SDL_ttf. Get() looks a
 * glyph up and on a miss calls Render(), which picks a face, rasterises the character, crops it to
 * its ink, asks Place() for room and copies the alpha there. Faces open on first use and, like
 * glyphs and pages, stay until the cache is destroyed. Failures end in a blank glyph or substitute
 * metrics, not an exception, and the first font error is kept in error_.
 */
#include "stage/render/GlyphCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

#include "stage/log/Log.h"

namespace Stage {

namespace {
constexpr int kMaxPixelSize = 400;  // larger texts would not fit a page
constexpr int kPadding = 1;         // keeps neighbours out of a glyph's nearest samples
}  // namespace

struct GlyphCache::Faces {
  FontFiles files;
  bool ttfUp = false;
  // (fallback?, style, size) → open face; null when the file would not open.
  std::map<std::tuple<bool, int, int>, TTF_Font*> open;

  ~Faces() {
    // Fonts must close before TTF_Quit, which runs only if the library started.
    for (auto& [key, font] : open)
      if (font) TTF_CloseFont(font);
    if (ttfUp) TTF_Quit();
  }

  TTF_Font* Face(bool fallback, FontStyle style, int size, std::string& error) {
    const auto key = std::make_tuple(fallback, static_cast<int>(style), size);
    if (auto it = open.find(key); it != open.end()) return it->second;
    TTF_Font* font = nullptr;
    if (ttfUp) {
      const auto& path = fallback ? files.fallback : files.latin[static_cast<int>(style)];
      font = TTF_OpenFont(path.c_str(), size);
      // Only the first failure is recorded and logged; later ones leave the earlier text in place.
      if (!font && error.empty()) {
        error = "cannot open the font " + path.string() + ": " + TTF_GetError();
        Log::Error("[Text] " + error);
      }
      // The fallback face has one style: bold and italic are synthesised.
      if (font && fallback) {
        int flags = TTF_STYLE_NORMAL;
        if (style == FontStyle::Bold || style == FontStyle::BoldItalic) flags |= TTF_STYLE_BOLD;
        if (style == FontStyle::Italic || style == FontStyle::BoldItalic) flags |= TTF_STYLE_ITALIC;
        // Setting the style on the open font affects no other style, since the key gives each
        // style its own font.
        TTF_SetFontStyle(font, flags);
      }
    }
    // A null is stored as well, so a file that failed is not opened again for each character.
    open.emplace(key, font);
    return font;
  }
};

GlyphCache::GlyphCache(FontFiles files) : faces_(std::make_unique<Faces>()) {
  faces_->files = std::move(files);
  if (TTF_Init() == 0) {
    // While this stays false, Face() hands out null for every request.
    faces_->ttfUp = true;
  } else {
    error_ = std::string("the font renderer did not start: ") + TTF_GetError();
    Log::Error("[Text] " + error_);
  }
}

// Defined here because the unique_ptr needs the complete Faces type to delete it.
GlyphCache::~GlyphCache() = default;

LineMetrics GlyphCache::Metrics(int pixelSize, FontStyle style) {
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  TTF_Font* font = faces_->Face(false, style, pixelSize, error_);
  if (!font) return {pixelSize, pixelSize};
  return {TTF_FontLineSkip(font), TTF_FontAscent(font)};
}

bool GlyphCache::UsesFallback(char32_t codepoint, int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  TTF_Font* latin = faces_->Face(false, FontStyle::Regular, pixelSize, error_);
  if (latin && TTF_GlyphIsProvided32(latin, static_cast<Uint32>(codepoint))) return false;
  TTF_Font* fallback = faces_->Face(true, FontStyle::Regular, pixelSize, error_);
  // False when neither face has the character, matching Render(), which then stays with the Latin
  // face.
  return fallback && TTF_GlyphIsProvided32(fallback, static_cast<Uint32>(codepoint));
}

const Glyph& GlyphCache::Get(char32_t codepoint, int pixelSize, FontStyle style) {
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  // The code point takes the low 21 bits, the size starts at bit 21 and the style at bit 40. A
  // size of at most 400 needs 9 bits, so the fields cannot overlap; clamping first also lets sizes
  // 0 and 1 share an entry.
  const std::uint64_t key = static_cast<std::uint64_t>(codepoint) | (static_cast<std::uint64_t>(pixelSize) << 21) |
                            (static_cast<std::uint64_t>(style) << 40);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  // The returned reference survives later insertions, as an unordered_map does not move its
  // elements when it grows.
  return glyphs_.emplace(key, Render(codepoint, pixelSize, style)).first->second;
}

Glyph GlyphCache::Render(char32_t codepoint, int pixelSize, FontStyle style) {
  Glyph glyph;
  TTF_Font* latin = faces_->Face(false, style, pixelSize, error_);
  TTF_Font* font = latin;
  const auto cp = static_cast<Uint32>(codepoint);
  if (!latin || !TTF_GlyphIsProvided32(latin, cp)) {
    TTF_Font* fallback = faces_->Face(true, style, pixelSize, error_);
    if (fallback && TTF_GlyphIsProvided32(fallback, cp)) font = fallback;
  }
  if (!font) {
    // With no usable face the pen still moves half the size, 10 pixels for size 20, so text keeps
    // some width.
    glyph.advance = pixelSize / 2;
    return glyph;
  }
  int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
  // Set before drawing, so the early returns below and glyphs without ink still advance the pen.
  if (TTF_GlyphMetrics32(font, cp, &minX, &maxX, &minY, &maxY, &advance) == 0) glyph.advance = advance;
  SDL_Surface* surface = TTF_RenderGlyph32_Blended(font, cp, SDL_Color{255, 255, 255, 255});
  if (!surface) return glyph;
  // In this format alpha is the top byte of each 32-bit pixel whatever the machine's byte order,
  // as alphaAt expects.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(surface);
  if (!argb) return glyph;
  // The bitmap's inked box; the rest of the surface is empty line space.
  auto alphaAt = [argb](int x, int y) {
    const auto* row = static_cast<const std::uint8_t*>(argb->pixels) + static_cast<std::ptrdiff_t>(y) * argb->pitch;
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, row + static_cast<std::ptrdiff_t>(x) * 4, 4);
    return static_cast<std::uint8_t>(pixel >> 24);
  };
  // The box starts inside out: without ink x1 stays below x0 and the glyph keeps page -1. Ink in
  // columns 2 to 7 gives a width of 6.
  int x0 = argb->w, y0 = argb->h, x1 = -1, y1 = -1;
  SDL_LockSurface(argb);
  for (int y = 0; y < argb->h; ++y)
    for (int x = 0; x < argb->w; ++x)
      if (alphaAt(x, y)) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  if (x1 >= x0 && Place(x1 - x0 + 1, y1 - y0 + 1, glyph)) {
    GlyphPage& page = pages_[static_cast<std::size_t>(glyph.page)];
    for (int y = 0; y < glyph.height; ++y)
      for (int x = 0; x < glyph.width; ++x)
        page.coverage[static_cast<std::size_t>(glyph.y + y) * GlyphPage::kSize +
                      static_cast<std::size_t>(glyph.x + x)] = alphaAt(x0 + x, y0 + y);
    ++page.version;
    glyph.left = x0;
    // Both faces share the Latin face's baseline.
    glyph.top = y0;
    // With a Latin ascent of 15 and a fallback ascent of 17, the glyph moves up 2 pixels to sit on
    // the shared baseline.
    if (font != latin && latin) glyph.top += TTF_FontAscent(latin) - TTF_FontAscent(font);
  }
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  return glyph;
}

// Fills shelves left to right and top to bottom, on the last page only. An oversized glyph is
// refused before any page or glyph changes.
bool GlyphCache::Place(int width, int height, Glyph& glyph) {
  const int w = width + kPadding, h = height + kPadding;
  if (w > GlyphPage::kSize || h > GlyphPage::kSize) return false;
  if (pages_.empty()) pages_.emplace_back();
  GlyphPage* page = &pages_.back();
  // At shelfX 1010 a padded width of 21 would end at 1031, past 1024, so a new shelf starts below
  // the tallest glyph of this one.
  if (page->shelfX + w > GlyphPage::kSize) {  // the next shelf
    page->shelfTop += page->shelfHeight;
    page->shelfX = 0;
    page->shelfHeight = 0;
  }
  if (page->shelfTop + h > GlyphPage::kSize) {  // a new page
    pages_.emplace_back();
    // Adding a page can move the others in memory, so the pointer is taken anew; glyphs hold a
    // page index for the same reason.
    page = &pages_.back();
  }
  glyph.page = static_cast<int>(pages_.size()) - 1;
  glyph.x = page->shelfX;
  glyph.y = page->shelfTop;
  glyph.width = width;
  glyph.height = height;
  page->shelfX += w;
  page->shelfHeight = std::max(page->shelfHeight, h);
  return true;
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1Fu;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0Fu;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07u;
    } else {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    // The last continuation byte must lie within the text, or the loop would read past its end.
    bool ok = i + static_cast<std::size_t>(extra) < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) ok = false;
      // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 0xE9.
      cp = (cp << 6) | (next & 0x3Fu);
    }
    if (!ok) {
      out.push_back(U'\uFFFD');
      // Only the lead byte is skipped, so C3 41 reads as U+FFFD and then 'A'.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

}  // namespace Stage
