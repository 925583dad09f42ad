#include "stage/render/Rasterizer.h"

#include <stb_easy_font.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace Stage {

namespace {

std::uint8_t ToByte(float channel) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}
float FromByte(std::uint8_t byte) { return static_cast<float>(byte) / 255.0f; }

struct PixelBox {
  int x0, y0, x1, y1;  // half-open: [x0, x1) × [y0, y1)
  [[nodiscard]] bool empty() const { return x0 >= x1 || y0 >= y1; }
};

PixelBox ClipBox(const DrawItem& item, const RgbaImage& image) {
  PixelBox box{0, 0, image.width, image.height};
  if (item.clip.width > 0 && item.clip.height > 0) {
    box.x0 = std::max(box.x0, static_cast<int>(std::floor(item.clip.x)));
    box.y0 = std::max(box.y0, static_cast<int>(std::floor(item.clip.y)));
    box.x1 = std::min(box.x1, static_cast<int>(std::ceil(item.clip.x + item.clip.width)));
    box.y1 = std::min(box.y1, static_cast<int>(std::ceil(item.clip.y + item.clip.height)));
  }
  return box;
}

PixelBox Intersect(PixelBox a, float minX, float minY, float maxX, float maxY) {
  // Pixels whose centres may lie inside [min, max].
  a.x0 = std::max(a.x0, static_cast<int>(std::floor(minX - 0.5f)));
  a.y0 = std::max(a.y0, static_cast<int>(std::floor(minY - 0.5f)));
  a.x1 = std::min(a.x1, static_cast<int>(std::ceil(maxX + 0.5f)));
  a.y1 = std::min(a.y1, static_cast<int>(std::ceil(maxY + 0.5f)));
  return a;
}

// Straight-alpha "over" blending into an 8-bit pixel.
void Blend(std::uint8_t* dst, Color src) {
  const float sa = std::clamp(src.a, 0.0f, 1.0f);
  if (sa <= 0) return;
  const float da = FromByte(dst[3]);
  const float oa = sa + da * (1 - sa);
  const float channels[3] = {src.r, src.g, src.b};
  for (int c = 0; c < 3; ++c) {
    const float d = FromByte(dst[c]);
    dst[c] = ToByte((std::clamp(channels[c], 0.0f, 1.0f) * sa + d * da * (1 - sa)) / oa);
  }
  dst[3] = ToByte(oa);
}

float Edge(Vector2 a, Vector2 b, Vector2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// Barycentric weights of p in triangle (a, b, c); false when p lies outside it.
bool Weights(Vector2 a, Vector2 b, Vector2 c, Vector2 p, float w[3]) {
  const float area = Edge(a, b, c);
  if (std::fabs(area) < 1e-8f) return false;
  w[0] = Edge(b, c, p) / area;
  w[1] = Edge(c, a, p) / area;
  w[2] = Edge(a, b, p) / area;
  constexpr float kSlack = -1e-5f;
  return w[0] >= kSlack && w[1] >= kSlack && w[2] >= kSlack;
}

Color Sample(const Texture2D& texture, Vector2 uv) {
  // Nearest texel, clamped to the edge.
  const int x = static_cast<int>(std::floor(uv.x * static_cast<float>(texture.width())));
  const int y = static_cast<int>(std::floor(uv.y * static_cast<float>(texture.height())));
  return texture.GetPixel(std::clamp(x, 0, texture.width() - 1), std::clamp(y, 0, texture.height() - 1));
}

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// One axis of a sliced picture: a place along the quad (0 to 1) to a place along the uv rect.
// The two borders map one to one, the middle stretches.
float SliceAxis(float s, float lowQuad, float highQuad, float lowUv, float highUv) {
  if (s < lowQuad) return lowQuad > 0 ? s / lowQuad * lowUv : 0;
  if (s > 1 - highQuad) return highQuad > 0 ? 1 - (1 - s) / highQuad * highUv : 1;
  const float middle = 1 - lowQuad - highQuad;
  return middle > 0 ? lowUv + (s - lowQuad) / middle * (1 - lowUv - highUv) : lowUv;
}

void RasterizeQuad(const DrawItem& item, RgbaImage& image) {
  const auto& p = item.screen;
  float minX = p[0].x, minY = p[0].y, maxX = p[0].x, maxY = p[0].y;
  for (const auto& v : p) {
    minX = std::min(minX, v.x), minY = std::min(minY, v.y);
    maxX = std::max(maxX, v.x), maxY = std::max(maxY, v.y);
  }
  const PixelBox box = Intersect(ClipBox(item, image), minX, minY, maxX, maxY);
  if (box.empty()) return;
  const Rect& r = item.uv;
  // The quad's own coordinates at its corners: (0, 0) bottom-left to (1, 1) top-right.
  const Vector2 st[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  const Vector4& b = item.sliceBorder;
  const Vector4& bu = item.sliceUvBorder;
  const Texture2D* texture = item.texture.get();
  if (texture && (texture->width() == 0 || texture->height() == 0)) texture = nullptr;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) {
      const Vector2 centre{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
      // Two triangles sharing the diagonal; a pixel is drawn once even on the diagonal.
      float w[3];
      Vector2 q;
      if (Weights(p[0], p[1], p[2], centre, w))
        q = st[0] * w[0] + st[1] * w[1] + st[2] * w[2];
      else if (Weights(p[0], p[2], p[3], centre, w))
        q = st[0] * w[0] + st[2] * w[1] + st[3] * w[2];
      else
        continue;
      if (item.sliced) {
        if (!item.fillCenter && q.x > b.x && q.x < 1 - b.z && q.y > b.y && q.y < 1 - b.w) continue;
        q = {SliceAxis(q.x, b.x, b.z, bu.x, bu.z), SliceAxis(q.y, b.y, b.w, bu.y, bu.w)};
      }
      const Vector2 at{r.x + q.x * r.width, r.y + q.y * r.height};
      const Color colour = texture ? Multiply(Sample(*texture, at), item.color) : item.color;
      Blend(image.At(x, y), colour);
    }
}

// The bitmap font knows printable ASCII only; anything else shows as '?'.
std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 32 && c < 127) {
      out.push_back(static_cast<char>(c));
    } else if (c >= 0xC0) {
      out.push_back('?');  // the lead byte of a multi-byte character
    } else if (c < 0x80) {
      out.push_back(' ');  // tabs and other controls
    }
  }
  return out;
}

// Greedy word wrap to `width` font units.
std::vector<std::string> WrapLines(std::string_view text, float width) {
  std::vector<std::string> lines;
  auto measure = [](std::string s) { return static_cast<float>(stb_easy_font_width(s.data())); };
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string paragraph = Printable(text.substr(start, end - start));
    std::string line;
    std::size_t i = 0;
    while (i < paragraph.size()) {
      std::size_t next = paragraph.find(' ', i);
      if (next == std::string::npos) next = paragraph.size();
      const std::string word = paragraph.substr(i, next - i);
      const std::string candidate = line.empty() ? word : line + " " + word;
      if (!line.empty() && width > 0 && measure(candidate) > width) {
        lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
      i = next + 1;
    }
    lines.push_back(line);
    if (end == text.size()) break;
    start = end + 1;
  }
  return lines;
}

void RasterizeText(const DrawItem& item, RgbaImage& image) {
  if (item.text.empty() || item.fontSize <= 0) return;
  constexpr float kLineUnits = 12;  // the bitmap font's line height
  const float scale = item.fontSize / kLineUnits;
  float minX = item.screen[0].x, minY = item.screen[0].y, maxX = minX, maxY = minY;
  for (const auto& v : item.screen) {
    minX = std::min(minX, v.x), minY = std::min(minY, v.y);
    maxX = std::max(maxX, v.x), maxY = std::max(maxY, v.y);
  }
  const std::vector<std::string> lines = WrapLines(item.text, (maxX - minX) / scale);
  const float blockHeight = static_cast<float>(lines.size()) * item.fontSize;
  const int anchor = static_cast<int>(item.alignment);
  const int column = anchor % 3, row = anchor / 3;
  float top = maxY;
  if (row == 1) top = (minY + maxY + blockHeight) / 2;
  if (row == 2) top = minY + blockHeight;

  const PixelBox clip = ClipBox(item, image);
  std::vector<char> vertices;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    std::string line = lines[l];
    const float width = static_cast<float>(stb_easy_font_width(line.data())) * scale;
    float left = minX;
    if (column == 1) left = (minX + maxX - width) / 2;
    if (column == 2) left = maxX - width;
    const float lineTop = top - static_cast<float>(l) * item.fontSize;
    vertices.assign(line.size() * 300 + 64, 0);
    const int quads =
        stb_easy_font_print(0, 0, line.data(), nullptr, vertices.data(), static_cast<int>(vertices.size()));
    for (int q = 0; q < quads; ++q) {
      // Each vertex: x, y, z floats and 4 colour bytes; y grows downwards.
      float corners[4][2];
      for (int v = 0; v < 4; ++v)
        std::memcpy(corners[v], vertices.data() + (static_cast<std::size_t>(q) * 4 + static_cast<std::size_t>(v)) * 16,
                    sizeof(float) * 2);
      const float qx0 = left + std::min(corners[0][0], corners[2][0]) * scale;
      const float qx1 = left + std::max(corners[0][0], corners[2][0]) * scale;
      const float qy1 = lineTop - std::min(corners[0][1], corners[2][1]) * scale;
      const float qy0 = lineTop - std::max(corners[0][1], corners[2][1]) * scale;
      PixelBox box = clip;
      box.x0 = std::max(box.x0, static_cast<int>(std::lround(qx0)));
      box.x1 = std::min(box.x1, std::max(static_cast<int>(std::lround(qx1)), static_cast<int>(std::lround(qx0)) + 1));
      box.y0 = std::max(box.y0, static_cast<int>(std::lround(qy0)));
      box.y1 = std::min(box.y1, std::max(static_cast<int>(std::lround(qy1)), static_cast<int>(std::lround(qy0)) + 1));
      for (int y = box.y0; y < box.y1; ++y)
        for (int x = box.x0; x < box.x1; ++x) Blend(image.At(x, y), item.color);
    }
  }
}

}  // namespace

void RasterizeItem(const DrawItem& item, RgbaImage& image) {
  if (item.kind == DrawKind::Text)
    RasterizeText(item, image);
  else
    RasterizeQuad(item, image);
}

RgbaImage Rasterize(const DrawList& list) {
  RgbaImage image(list.width, list.height);
  const std::uint8_t clear[4] = {ToByte(list.clearColor.r), ToByte(list.clearColor.g), ToByte(list.clearColor.b),
                                 ToByte(list.clearColor.a)};
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) std::memcpy(image.pixels.data() + i, clear, 4);
  for (const auto& item : list.items) RasterizeItem(item, image);
  return image;
}

}  // namespace Stage
