/*
 * Turns a draw list into an RGBA image on the CPU. Rasterize fills the image with the clear colour
 * and passes the items in list order to RasterizeItem, which picks a routine by kind. The quad and
 * mesh routines share one path: clip box, bounding box of the shape, barycentric test at the pixel
 * centre, nearest texel, blend. Text takes glyph coverage from the cache's pages instead.
 * RgbaImage::At returns null outside the image and the blending does not test for it, so each
 * routine must stay inside the box that ClipBox returns.
 */
#include "stage/render/Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "stage/render/ShineBand.h"

namespace Stage {

namespace {

// Clamping before rounding makes sums above 1 saturate instead of wrapping; 0.5 gives 127.5 and
// rounds to 128.
std::uint8_t ToByte(float channel) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}
float FromByte(std::uint8_t byte) { return static_cast<float>(byte) / 255.0f; }

struct PixelBox {
  int x0, y0, x1, y1;  // half-open: [x0, x1) × [y0, y1)
  // Clipping a shape that lies outside gives x0 beyond x1, so inverted boxes count as empty too.
  [[nodiscard]] bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// A clip without a positive width and height means no clipping beyond the image itself. Fractional
// edges widen to whole pixels: x 10.4 with width 5 covers columns 10 to 15.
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
  // This also keeps oa above zero for the division below.
  if (sa <= 0) return;
  const float da = FromByte(dst[3]);
  const float oa = sa + da * (1 - sa);
  const float channels[3] = {src.r, src.g, src.b};
  for (int c = 0; c < 3; ++c) {
    const float d = FromByte(dst[c]);
    // Colours are stored without alpha multiplied in, hence the division by oa. White at alpha 0.5
    // over opaque black gives 0.5 and alpha 1; over a fully clear pixel it stays white with alpha
    // 0.5.
    dst[c] = ToByte((std::clamp(channels[c], 0.0f, 1.0f) * sa + d * da * (1 - sa)) / oa);
  }
  dst[3] = ToByte(oa);
}

// Additive blending: the colour times its alpha is added, the alpha below stays.
void Add(std::uint8_t* dst, Color src) {
  const float sa = std::clamp(src.a, 0.0f, 1.0f);
  if (sa <= 0) return;
  const float channels[3] = {src.r, src.g, src.b};
  for (int c = 0; c < 3; ++c) dst[c] = ToByte(FromByte(dst[c]) + std::clamp(channels[c], 0.0f, 1.0f) * sa);
}

// Twice the signed area of triangle (a, b, p): positive when the three run counter-clockwise with
// y up, zero when p is on the line through a and b.
float Edge(Vector2 a, Vector2 b, Vector2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// Barycentric weights of p in triangle (a, b, c); false when p lies outside it.
bool Weights(Vector2 a, Vector2 b, Vector2 c, Vector2 p, float w[3]) {
  const float area = Edge(a, b, c);
  // A triangle squeezed to a line covers no pixel, and its area could not be divided by.
  if (std::fabs(area) < 1e-8f) return false;
  // Each weight comes from the edge opposite its corner. Dividing by the signed area makes the
  // weights positive inside for either winding, and they add up to 1.
  w[0] = Edge(b, c, p) / area;
  w[1] = Edge(c, a, p) / area;
  w[2] = Edge(a, b, p) / area;
  // Lets a centre on an edge pass despite rounding. Both triangles along a shared edge may then
  // accept it, so the callers have to see that it is drawn once.
  constexpr float kSlack = -1e-5f;
  return w[0] >= kSlack && w[1] >= kSlack && w[2] >= kSlack;
}

// The texture must have at least one texel, since clamp needs an upper bound not below 0; callers
// drop empty textures first. A uv of exactly 1 lands one past the last texel and is pulled back.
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
  // With quad borders of 0.25 and uv borders of 0.1, s = 0.125 gives 0.05, s = 0.5 gives 0.1 + 0.5
  // * 0.8 = 0.5, and s = 0.9 gives 1 - 0.4 * 0.1 = 0.96.
  if (s < lowQuad) return lowQuad > 0 ? s / lowQuad * lowUv : 0;
  if (s > 1 - highQuad) return highQuad > 0 ? 1 - (1 - s) / highQuad * highUv : 1;
  // Borders that fill the whole quad leave no middle to divide by; the seam then takes lowUv.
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
  // A texture without pixels counts as none, so the quad shows its flat colour.
  if (texture && (texture->width() == 0 || texture->height() == 0)) texture = nullptr;
  std::optional<ShineBand> band;
  if (item.shine) band.emplace(*item.shine);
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
      const Vector2 own = q;  // before slicing: the band lies over the whole quad
      if (item.sliced) {
        // Leaves the hole of a frame-only picture. The test uses the quad's own coordinates, so it
        // has to come before the slicing below changes q.
        if (!item.fillCenter && q.x > b.x && q.x < 1 - b.z && q.y > b.y && q.y < 1 - b.w) continue;
        // In both border vectors x and z are the low and high side across, y and w the low and
        // high side upwards.
        q = {SliceAxis(q.x, b.x, b.z, bu.x, bu.z), SliceAxis(q.y, b.y, b.w, bu.y, bu.w)};
      }
      // q runs over the item's uv rect, not the whole texture: with r.x 0.5 and width 0.25, q.x =
      // 0.5 samples at 0.625.
      const Vector2 at{r.x + q.x * r.width, r.y + q.y * r.height};
      const Color texel = texture ? Sample(*texture, at) : Color::white();
      Blend(image.At(x, y), Multiply(texel, item.color));
      // Runs after Blend, so the light lands on the finished pixel; Add leaves the alpha that
      // Blend wrote.
      if (band) {
        // Lit where the picture is opaque, as much as the quad shows.
        const float light = band->Intensity(own);
        if (light <= 0) continue;
        const Shine& shine = *item.shine;
        Add(image.At(x, y), {shine.color.r, shine.color.g, shine.color.b,
                             light * shine.brightness * shine.color.a * texel.a * item.color.a});
      }
    }
}

void RasterizeMesh(const DrawItem& item, RgbaImage& image) {
  const Texture2D* texture = item.texture.get();
  if (texture && (texture->width() == 0 || texture->height() == 0)) texture = nullptr;
  const PixelBox clip = ClipBox(item, image);
  // Triangles share edges: a pixel on one is drawn once.
  std::vector<bool> drawn(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  // One or two indices left over at the end form no triangle and are ignored.
  for (std::size_t t = 0; t + 2 < item.indices.size(); t += 3) {
    const std::uint32_t i[3] = {item.indices[t], item.indices[t + 1], item.indices[t + 2]};
    // A bad index drops only its own triangle; the rest of the mesh is still drawn.
    if (i[0] >= item.vertices.size() || i[1] >= item.vertices.size() || i[2] >= item.vertices.size()) continue;
    const MeshVertex* v[3] = {&item.vertices[i[0]], &item.vertices[i[1]], &item.vertices[i[2]]};
    const float minX = std::min({v[0]->screen.x, v[1]->screen.x, v[2]->screen.x});
    const float minY = std::min({v[0]->screen.y, v[1]->screen.y, v[2]->screen.y});
    const float maxX = std::max({v[0]->screen.x, v[1]->screen.x, v[2]->screen.x});
    const float maxY = std::max({v[0]->screen.y, v[1]->screen.y, v[2]->screen.y});
    const PixelBox box = Intersect(clip, minX, minY, maxX, maxY);
    for (int y = box.y0; y < box.y1; ++y)
      for (int x = box.x0; x < box.x1; ++x) {
        const Vector2 centre{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
        float w[3];
        // Only a key into the mask, so it counts rows from the bottom and needs no flip.
        const std::size_t at =
            static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x);
        if (drawn[at] || !Weights(v[0]->screen, v[1]->screen, v[2]->screen, centre, w)) continue;
        // The mask covers the whole item: where triangles overlap, the first in index order keeps
        // the pixel and later ones do not blend over it.
        drawn[at] = true;
        Color colour = v[0]->color * w[0] + v[1]->color * w[1] + v[2]->color * w[2];
        colour = Multiply(colour, item.color);
        if (texture) colour = Multiply(Sample(*texture, v[0]->uv * w[0] + v[1]->uv * w[1] + v[2]->uv * w[2]), colour);
        Blend(image.At(x, y), colour);
      }
  }
}

// A bar as tall as the caret's line, in whole pixels from its column rightwards.
void RasterizeCaret(const DrawItem& item, RgbaImage& image, TextLayoutCache& texts, int originX, int originTop,
                    const PixelBox& clip) {
  const CaretStop stop = texts.Caret(item);
  // At least one column, so a thin caret does not vanish: 0.3 rounds to 0 and becomes 1.
  const int width = std::max(1, static_cast<int>(std::lround(item.caretWidth)));
  for (int r = 0; r < stop.height; ++r) {
    // stop.y counts down from the top of the text while image rows count up. With originTop 100
    // and stop.y 10, the first row is 89 and the next 88.
    const int y = originTop - stop.y - 1 - r;
    if (y < clip.y0 || y >= clip.y1) continue;
    for (int c = 0; c < width; ++c) {
      const int x = originX + stop.x + c;
      if (x >= clip.x0 && x < clip.x1) Blend(image.At(x, y), item.color);
    }
  }
}

// Each quad is two triangles sharing a diagonal; a pixel is drawn once per quad, and quads
// blend over one another in order.
void RasterizeQuads(const DrawItem& item, RgbaImage& image) {
  const Texture2D* texture = item.texture.get();
  if (texture && (texture->width() == 0 || texture->height() == 0)) texture = nullptr;
  const PixelBox clip = ClipBox(item, image);
  // Vertices come in fours, in order around the quad; an incomplete last group is skipped.
  for (std::size_t q = 0; q + 3 < item.vertices.size(); q += 4) {
    const MeshVertex* v = &item.vertices[q];
    const float minX = std::min({v[0].screen.x, v[1].screen.x, v[2].screen.x, v[3].screen.x});
    const float minY = std::min({v[0].screen.y, v[1].screen.y, v[2].screen.y, v[3].screen.y});
    const float maxX = std::max({v[0].screen.x, v[1].screen.x, v[2].screen.x, v[3].screen.x});
    const float maxY = std::max({v[0].screen.y, v[1].screen.y, v[2].screen.y, v[3].screen.y});
    const PixelBox box = Intersect(clip, minX, minY, maxX, maxY);
    for (int y = box.y0; y < box.y1; ++y)
      for (int x = box.x0; x < box.x1; ++x) {
        const Vector2 centre{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
        float w[3];
        const MeshVertex* t[3];
        // The second triangle is tried only when the first refuses the pixel. That settles the
        // diagonal without a mask, which would stop later quads from blending over earlier ones.
        if (Weights(v[0].screen, v[1].screen, v[2].screen, centre, w))
          t[0] = &v[0], t[1] = &v[1], t[2] = &v[2];
        else if (Weights(v[0].screen, v[2].screen, v[3].screen, centre, w))
          t[0] = &v[0], t[1] = &v[2], t[2] = &v[3];
        else
          continue;
        Color colour = Multiply(t[0]->color * w[0] + t[1]->color * w[1] + t[2]->color * w[2], item.color);
        if (texture) colour = Multiply(Sample(*texture, t[0]->uv * w[0] + t[1]->uv * w[1] + t[2]->uv * w[2]), colour);
        Blend(image.At(x, y), colour);
      }
  }
}

void RasterizeText(const DrawItem& item, RgbaImage& image, TextLayoutCache& texts) {
  // Without a positive font size the caret is left out too.
  if (item.fontSize <= 0) return;
  const TextBox box = TextBox::Of(item);
  const int originX = box.originX(), originTop = box.originTop();
  const PixelBox clip = ClipBox(item, image);
  // Before the check for empty text, so an empty field still shows its caret, and before the
  // glyphs, which blend over it.
  if (item.caretIndex >= 0) RasterizeCaret(item, image, texts, originX, originTop, clip);
  if (item.text.empty()) return;
  const TextLayout& layout = texts.Get(item);
  const auto& pages = texts.glyphs().pages();
  for (const PlacedGlyph& g : layout.glyphs) {
    const GlyphPage& page = pages[static_cast<std::size_t>(g.page)];
    const Color colour = g.color;  // the item's colour is in it
    for (int r = 0; r < g.height; ++r) {
      const int y = originTop - g.y - 1 - r;
      if (y < clip.y0 || y >= clip.y1) continue;
      // Pages hold one coverage byte per pixel, kSize to a row. A glyph at v = 10 reads its row r
      // = 2 from offset 12 * kSize, then steps right from u.
      const std::uint8_t* row = page.coverage.data() + static_cast<std::size_t>(g.v + r) * GlyphPage::kSize;
      for (int c = 0; c < g.width; ++c) {
        const int x = originX + g.x + c;
        if (x < clip.x0 || x >= clip.x1) continue;
        const std::uint8_t coverage = row[g.u + c];
        if (coverage == 0) continue;
        // Coverage scales only the alpha, which gives smooth edges: coverage 51 (0.2) at alpha 0.5
        // blends with 0.1.
        Blend(image.At(x, y), {colour.r, colour.g, colour.b, colour.a * FromByte(coverage)});
      }
    }
  }
}

}  // namespace

// Kinds other than text, mesh and quads are drawn as a single quad.
void RasterizeItem(const DrawItem& item, RgbaImage& image, TextLayoutCache& texts) {
  if (item.kind == DrawKind::Text)
    RasterizeText(item, image, texts);
  else if (item.kind == DrawKind::Mesh)
    RasterizeMesh(item, image);
  else if (item.kind == DrawKind::Quads)
    RasterizeQuads(item, image);
  else
    RasterizeQuad(item, image);
}

// The caches can end with this call because the image holds finished pixels. Callers that draw
// repeatedly can pass their own cache to the other overload and keep its layouts.
RgbaImage Rasterize(const DrawList& list) {
  GlyphCache glyphs;
  TextLayoutCache texts(glyphs);
  return Rasterize(list, texts);
}

RgbaImage Rasterize(const DrawList& list, TextLayoutCache& texts) {
  RgbaImage image(list.width, list.height);
  const std::uint8_t clear[4] = {ToByte(list.clearColor.r), ToByte(list.clearColor.g), ToByte(list.clearColor.b),
                                 ToByte(list.clearColor.a)};
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) std::memcpy(image.pixels.data() + i, clear, 4);
  // List order is drawing order: later items cover earlier ones, and there is no depth test.
  for (const auto& item : list.items) RasterizeItem(item, image, texts);
  return image;
}

}  // namespace Stage
