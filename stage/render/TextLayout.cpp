/*
 * Turns styled characters into glyph positions and caret stops in whole pixels, and keeps the
 * results for reuse. A draw item becomes a lookup key first; only on a miss are its runs expanded
 * to characters, broken into lines and placed by the anchor. Breaking and placing must take the
 * same advances from the glyph cache, or lines would not end where they were measured. Layout
 * coordinates run down from the box's top-left, while the item's corners are in y-up screen
 * pixels.
 */
#include "stage/render/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace Stage {
namespace {

constexpr std::size_t kMaxCachedLayouts = 2048;

// Characters a line may break before or after without a space: CJK ideographs, kana, the
// full-width forms and CJK punctuation.
bool BreaksAround(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

struct Line {
  std::size_t begin = 0, end = 0;  // characters [begin, end), trailing spaces excluded
  int width = 0;
  int height = 0;
  int ascent = 0;
};

// A tab is as wide as four spaces of its own size and style, wherever it stands in the line.
int Advance(GlyphCache& cache, const StyledChar& c) {
  if (c.codepoint == U'\t') return cache.Get(U' ', c.pixelSize, c.style).advance * 4;
  return cache.Get(c.codepoint, c.pixelSize, c.style).advance;
}

// Greedy breaking: characters are added until one would pass the limit, then the line falls back
// to its latest break opportunity. With 10-pixel characters and a limit of 50, "abc def" overflows
// at 'e'; the line ends at the space with width 30, and the next begins at 'd'. A limit of 0
// leaves only line feeds to break lines.
std::vector<Line> BreakLines(GlyphCache& cache, const std::vector<StyledChar>& chars, float boxWidth) {
  std::vector<Line> lines;
  // The small addition keeps a width such as 99.9995 from losing a whole pixel to the floor.
  const int limit = boxWidth > 0 ? static_cast<int>(std::floor(boxWidth + 0.001f)) : 0;
  std::size_t i = 0;
  while (true) {
    Line line{i, i};
    int width = 0;
    std::size_t breakAt = std::string::npos;  // a break opportunity: the line may end here
    int widthAtBreak = 0;
    std::size_t next = chars.size();
    bool lineFeed = false;
    line.end = chars.size();
    for (; i < chars.size(); ++i) {
      const char32_t c = chars[i].codepoint;
      if (c == U'\n') {
        line.end = i;
        next = i + 1;
        lineFeed = true;
        break;
      }
      // A space never overflows the line itself; it may hang past the limit, because trailing
      // spaces are trimmed below.
      if (c == U' ') {
        breakAt = i, widthAtBreak = width;
        width += Advance(cache, chars[i]);
        continue;
      }
      if (BreaksAround(c) && i > line.begin) breakAt = i, widthAtBreak = width;
      const int advance = Advance(cache, chars[i]);
      // Requiring a character already on the line lets even a box narrower than one glyph take one
      // per line, so the loop moves forward.
      if (limit > 0 && width + advance > limit && i > line.begin) {
        if (breakAt != std::string::npos && breakAt > line.begin) {
          line.end = breakAt, width = widthAtBreak;
          next = breakAt;
        } else {  // one word wider than the box: cut it
          line.end = i;
          next = i;
        }
        while (next < chars.size() && chars[next].codepoint == U' ') ++next;  // spaces end the line
        break;
      }
      width += advance;
      // The break after such a character is recorded once its advance is counted, so the saved
      // width includes it.
      if (BreaksAround(c)) breakAt = i + 1, widthAtBreak = width;
    }
    line.width = width;
    // Trailing spaces take no room at the line's end.
    while (line.end > line.begin && chars[line.end - 1].codepoint == U' ') {
      --line.end;
      line.width -= Advance(cache, chars[line.end]);
    }
    lines.push_back(line);
    // A line feed as the last character does not stop here: one more pass adds the empty line
    // after it, where a caret can stand.
    if (!lineFeed && next >= chars.size()) break;
    i = next;
  }
  // Each line is as tall as its largest character's face.
  for (auto& line : lines) {
    // An empty line takes its height from the character at its start, normally its line feed.
    // After a final line feed that index is past the end, so the last character serves instead.
    int size = chars.empty() ? 0 : chars[std::min(line.begin, chars.size() - 1)].pixelSize;
    FontStyle style = chars.empty() ? FontStyle::Regular : chars[std::min(line.begin, chars.size() - 1)].style;
    for (std::size_t k = line.begin; k < line.end; ++k)
      if (chars[k].pixelSize > size) size = chars[k].pixelSize, style = chars[k].style;
    const LineMetrics m = cache.Metrics(size, style);
    line.height = m.lineHeight;
    line.ascent = m.ascent;
  }
  return lines;
}

}  // namespace

std::vector<StyledChar> PlainChars(std::string_view utf8, int pixelSize) {
  std::vector<StyledChar> chars;
  for (char32_t c : DecodeUtf8(utf8)) {
    // Dropped so that a CR LF pair makes one break; caret indices therefore do not count it.
    if (c == U'\r') continue;
    chars.push_back({.codepoint = c, .pixelSize = pixelSize});
  }
  return chars;
}

TextLayout LayOutText(GlyphCache& cache, const std::vector<StyledChar>& chars, float boxWidth, float boxHeight,
                      TextAnchor alignment) {
  TextLayout layout;
  if (chars.empty()) return layout;
  const std::vector<Line> lines = BreakLines(cache, chars, boxWidth);
  layout.lines = static_cast<int>(lines.size());
  for (const auto& line : lines) {
    layout.height += line.height;
    layout.width = std::max(layout.width, line.width);
  }
  const int anchor = static_cast<int>(alignment);
  // The anchor's value is read as row times three plus column: 5 gives column 2 and row 1, so
  // right-aligned and vertically centred.
  const int column = anchor % 3, row = anchor / 3;
  int top = 0;
  if (row == 1) top = static_cast<int>(std::lround((boxHeight - static_cast<float>(layout.height)) / 2));
  if (row == 2) top = static_cast<int>(std::lround(boxHeight)) - layout.height;
  // One stop more than there are characters, for the caret after the last.
  layout.carets.assign(chars.size() + 1, CaretStop{});
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const Line& line = lines[li];
    int pen = 0;
    if (column == 1) pen = static_cast<int>(std::lround((boxWidth - static_cast<float>(line.width)) / 2));
    if (column == 2) pen = static_cast<int>(std::lround(boxWidth)) - line.width;
    if (boxWidth <= 0 && column == 1) pen = -line.width / 2;
    if (boxWidth <= 0 && column == 2) pen = -line.width;
    for (std::size_t k = line.begin; k < line.end; ++k) {
      const StyledChar& c = chars[k];
      const Glyph& glyph = cache.Get(c.codepoint == U'\t' ? U' ' : c.codepoint, c.pixelSize, c.style);
      // A glyph on no page places nothing, but still gets a caret stop and moves the pen.
      if (glyph.page >= 0) {
        // Smaller characters sit on the line's baseline.
        const int lift = line.ascent - cache.Metrics(c.pixelSize, c.style).ascent;
        // With a line ascent of 20 and a character ascent of 12 the lift is 8, so a glyph top of 2
        // in a line at 30 lands at y = 40.
        layout.glyphs.push_back({.page = glyph.page,
                                 .u = glyph.x,
                                 .v = glyph.y,
                                 .width = glyph.width,
                                 .height = glyph.height,
                                 .x = pen + glyph.left,
                                 .y = top + lift + glyph.top,
                                 .color = c.color});
      }
      layout.carets[k] = {pen, top, line.height};
      pen += Advance(cache, c);
    }
    // Characters between this line's end and the next line's start share its end position. On the
    // last line the bound is one past the final stop, so that stop is filled too.
    const std::size_t nextBegin = li + 1 < lines.size() ? lines[li + 1].begin : chars.size() + 1;
    for (std::size_t k = line.end; k < nextBegin; ++k) layout.carets[k] = {pen, top, line.height};
    top += line.height;
  }
  return layout;
}

Vector2 MeasureText(GlyphCache& cache, std::string_view utf8, int pixelSize, float wrapWidth) {
  // Only the size is read, so the box height and the anchor do not matter here.
  const TextLayout layout = LayOutText(cache, PlainChars(utf8, pixelSize), wrapWidth, 0, TextAnchor::UpperLeft);
  return {static_cast<float>(layout.width), static_cast<float>(layout.height)};
}

TextBox TextBox::Of(const DrawItem& item) {
  TextBox box{item.screen[0].x, item.screen[0].y, item.screen[0].x, item.screen[0].y};
  for (const auto& v : item.screen) {
    box.minX = std::min(box.minX, v.x), box.minY = std::min(box.minY, v.y);
    box.maxX = std::max(box.maxX, v.x), box.maxY = std::max(box.maxY, v.y);
  }
  return box;
}

int TextBox::originX() const { return static_cast<int>(std::lround(minX)); }
// The top is the largest y because the screen's y runs up; a layout's y is subtracted from it.
int TextBox::originTop() const { return static_cast<int>(std::lround(maxY)); }

std::size_t TextLayoutCache::KeyHash::operator()(const Key& k) const noexcept {
  // Colours and runs are already packed into the text, so hashing it covers them; equality settles
  // any collision.
  std::size_t h = std::hash<std::string>{}(k.text);
  for (const int v : {k.pixelSize, k.width, k.height, static_cast<int>(k.alignment)})
    h ^= std::hash<int>{}(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

namespace {

// Raw bytes make the comparison exact. They may include zeros, so the length is passed explicitly.
void AppendNumber(std::string& key, float value) {
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  key.append(bytes, sizeof bytes);
}

// The characters of an item with their looks: its styled runs, or all of it in its own.
// Colours are whole here (the item's colour included), so the layout carries them.
std::vector<StyledChar> CharsOf(const DrawItem& item) {
  const int size = static_cast<int>(std::lround(item.fontSize));
  if (item.runs.empty()) {
    std::vector<StyledChar> chars = PlainChars(item.text, size);
    for (auto& c : chars) c.color = item.color;
    return chars;
  }
  std::vector<StyledChar> chars;
  for (const TextRun& run : item.runs) {
    const FontStyle style = run.bold && run.italic ? FontStyle::BoldItalic
                            : run.bold             ? FontStyle::Bold
                            : run.italic           ? FontStyle::Italic
                                                   : FontStyle::Regular;
    // A run without a positive size of its own takes the item's.
    const int runSize = run.fontSize > 0 ? static_cast<int>(std::lround(run.fontSize)) : size;
    for (StyledChar c : PlainChars(run.text, runSize)) {
      c.style = style;
      c.color = run.color;
      chars.push_back(c);
    }
  }
  return chars;
}

}  // namespace

const TextLayout& TextLayoutCache::Get(const DrawItem& item) {
  const TextBox box = TextBox::Of(item);
  // The key holds everything the layout depends on: the text, its runs and colours.
  probe_.text.assign(item.text);
  // Separates the item's own text from the packed numbers and runs that follow.
  probe_.text.push_back('\0');
  for (float v : {item.color.r, item.color.g, item.color.b, item.color.a}) AppendNumber(probe_.text, v);
  for (const TextRun& run : item.runs) {
    probe_.text.push_back('\x1f');
    probe_.text.append(run.text);
    probe_.text.push_back(static_cast<char>((run.bold ? 1 : 0) | (run.italic ? 2 : 0)));
    for (float v : {run.fontSize, run.color.r, run.color.g, run.color.b, run.color.a}) AppendNumber(probe_.text, v);
  }
  probe_.pixelSize = static_cast<int>(std::lround(item.fontSize));
  probe_.width = static_cast<int>(std::lround((box.maxX - box.minX) * 64));
  probe_.height = static_cast<int>(std::lround((box.maxY - box.minY) * 64));
  probe_.alignment = item.alignment;
  if (auto it = layouts_.find(probe_); it != layouts_.end()) return it->second;
  // The whole cache is emptied at the limit, so a reference returned earlier lasts only until a
  // later miss may clear it.
  if (layouts_.size() >= kMaxCachedLayouts) layouts_.clear();
  TextLayout layout = LayOutText(glyphs_, CharsOf(item), box.maxX - box.minX, box.maxY - box.minY, item.alignment);
  return layouts_.emplace(probe_, std::move(layout)).first->second;
}

CaretStop TextLayoutCache::Caret(const DrawItem& item) {
  const TextLayout& layout = Get(item);
  if (!layout.carets.empty()) {
    const auto last = static_cast<int>(layout.carets.size()) - 1;
    // The last stop's index equals the number of characters: in a three-character text, index 10
    // becomes 3 and -1 becomes 0.
    return layout.carets[static_cast<std::size_t>(std::clamp(item.caretIndex, 0, last))];
  }
  // Nothing typed yet: the caret stands where an empty line sits by the alignment.
  const TextBox box = TextBox::Of(item);
  const LineMetrics m = glyphs_.Metrics(static_cast<int>(std::lround(item.fontSize)), FontStyle::Regular);
  const int anchor = static_cast<int>(item.alignment);
  const int column = anchor % 3, row = anchor / 3;
  const float width = box.maxX - box.minX, height = box.maxY - box.minY;
  // Mirrors LayOutText's placement for a line of width 0: centred in a box 40 high, a 20-pixel
  // line puts the caret at y = 10.
  CaretStop stop{.x = 0, .y = 0, .height = m.lineHeight};
  if (column == 1) stop.x = static_cast<int>(std::lround(width / 2));
  if (column == 2) stop.x = static_cast<int>(std::lround(width));
  if (row == 1) stop.y = static_cast<int>(std::lround((height - static_cast<float>(m.lineHeight)) / 2));
  if (row == 2) stop.y = static_cast<int>(std::lround(height)) - m.lineHeight;
  return stop;
}

}  // namespace Stage
