/*
 * Draws lists of items with SDL's renderer. Present draws a frame into a texture of the frame's
 * size, then copies it scaled into the window; RenderToTexture runs the same Draw on an offscreen
 * texture and reads the pixels back into an asset. Draw takes the items in list order, so later
 * ones land on top, and sends each to the text, mesh or quad path. Pictures are uploaded when
 * first drawn and cached by asset address and version. Item coordinates count y from the bottom
 * and SDL's from the top, so each path turns y over.
 */
#include "stage/render/SdlRenderBackend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "stage/log/Log.h"
#include "stage/render/ShineBand.h"

namespace Stage {
namespace {

// Values outside 0 to 1 are clamped first, since a cast of a larger number would wrap. 0.5 gives
// 127.5 and rounds to 128.
Uint8 ToByte(float channel) { return static_cast<Uint8>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f)); }

SDL_Color Bytes(Color c) { return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}; }

}  // namespace

SdlRenderBackend::SdlRenderBackend(std::unique_ptr<SdlWindow> window) : window_(std::move(window)) {
  textures_.reserve(256);
}

// The body runs before the members are destroyed, so the textures go while window_ and its
// renderer still exist.
SdlRenderBackend::~SdlRenderBackend() {
  for (auto& [key, entry] : textures_) SDL_DestroyTexture(entry.texture);
  for (auto& [key, entry] : silhouettes_) SDL_DestroyTexture(entry.texture);
  for (auto& page : pages_)
    if (page.texture) SDL_DestroyTexture(page.texture);
  if (target_) SDL_DestroyTexture(target_);
  if (offscreen_) SDL_DestroyTexture(offscreen_);
}

ScreenInfo SdlRenderBackend::screen() const {
  // The game sees the phone's screen whatever the window's size; the window scales it.
  const WindowOptions& options = window_->options();
  ScreenInfo info;
  info.width = options.width;
  info.height = options.height;
  // Without set fractions the safe area stays at ScreenInfo's default. Otherwise its edges come
  // out in whole pixels: 0.05 of a width of 1170 is 58.5 and becomes 59.
  if (safeFractions_.width > 0 && safeFractions_.height > 0) {
    const auto w = static_cast<float>(info.width), h = static_cast<float>(info.height);
    info.safeArea = {std::round(safeFractions_.x * w), std::round(safeFractions_.y * h),
                     std::round(safeFractions_.width * w), std::round(safeFractions_.height * h)};
  }
  return info;
}

RendererFigures SdlRenderBackend::figures() const {
  RendererFigures figures;
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(window_->renderer(), &info) != 0) {
    Log::Error(std::string("[Window] cannot read the renderer's figures: ") + SDL_GetError());
    // On failure the caller gets the default figures.
    return figures;
  }
  // A renderer without a limit (the software one) reports 0: the image loader's limit holds.
  const int side = std::min(info.max_texture_width, info.max_texture_height);
  if (side > 0) figures.maxTextureSize = side;
  figures.accelerated = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
  figures.renderTargets = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
  return figures;
}

// The safe area is kept in fractions of the screen, so it scales by itself.
void SdlRenderBackend::SetResolution(int width, int height) {
  // A size that is not positive is ignored, and the screen keeps the one it has.
  if (width > 0 && height > 0) window_->SetScreenSize(width, height);
}

// Returns the uploaded copy of a picture, creating or refreshing it as needed. Null means no
// picture, an empty one or a failed upload; the quad paths then draw plain colour. The returned
// texture belongs to the cache, so callers must not destroy it.
SDL_Texture* SdlRenderBackend::TextureFor(const std::shared_ptr<Texture2D>& texture) {
  if (!texture || texture->width() == 0 || texture->height() == 0) return nullptr;
  const std::uint64_t version = texture->version();
  auto it = textures_.find(texture.get());
  if (it != textures_.end()) {
    Uploaded& known = it->second;
    // The key is a bare address, which a new asset may get after an old one is freed. The weak
    // handle tells them apart: for a dead asset lock() gives null, which never equals the texture
    // asked for.
    if (known.asset.lock() == texture) {
      if (known.version == version) return known.texture;
      // Changed pixels (a camera's or a video's): uploaded again, in place when the size stays.
      if (known.width == texture->width() && known.height == texture->height()) {
        Upload(known.texture, *texture);
        known.version = version;
        return known.texture;
      }
    }
    SDL_DestroyTexture(known.texture);  // an old asset's address, reused, or a new size
    textures_.erase(it);
  }
  SDL_Texture* uploaded = SDL_CreateTexture(window_->renderer(), SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                            texture->width(), texture->height());
  if (!uploaded) {
    Log::Error(std::string("[Window] cannot upload the texture ") + texture->name() + ": " + SDL_GetError());
    return nullptr;
  }
  Upload(uploaded, *texture);
  SDL_SetTextureBlendMode(uploaded, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(uploaded, SDL_ScaleModeNearest);
  // The entry holds the asset weakly, so the cache does not keep a picture alive; DropDeadTextures
  // clears it later.
  textures_.emplace(texture.get(), Uploaded{texture, uploaded, version, texture->width(), texture->height()});
  return uploaded;
}

void SdlRenderBackend::Upload(SDL_Texture* uploaded, const Texture2D& texture) {
  // SDL wants the top row first; the asset keeps the bottom row first. Uploading the last row
  // first keeps both straight.
  const auto pixels = texture.pixels();
  // Four bytes a pixel. With three rows, row 0 of the upload is row 2 of the asset and row 2 is
  // row 0.
  const auto pitch = static_cast<std::size_t>(texture.width()) * 4;
  const auto rows = static_cast<std::size_t>(texture.height());
  pageScratch_.resize(pixels.size());
  for (std::size_t row = 0; row < rows; ++row)
    std::memcpy(pageScratch_.data() + row * pitch, pixels.data() + (rows - 1 - row) * pitch, pitch);
  // SDL copies the pixels during the call, so the scratch buffer is free again afterwards;
  // silhouettes and glyph pages share it.
  SDL_UpdateTexture(uploaded, nullptr, pageScratch_.data(), static_cast<int>(pitch));
  ++uploads_;
}

void SdlRenderBackend::DropDeadTextures() {
  // Both caches hold weak handles, so one walk serves them. erase returns the next entry, which is
  // why the iterator moves on by itself only when nothing was removed.
  for (auto* uploaded : {&textures_, &silhouettes_})
    for (auto it = uploaded->begin(); it != uploaded->end();) {
      if (it->second.asset.expired()) {
        SDL_DestroyTexture(it->second.texture);
        it = uploaded->erase(it);
      } else {
        ++it;
      }
    }
}

// Makes a white copy of the picture that keeps its alpha, blended by adding. A shine drawn through
// it brightens the picture where it is opaque and leaves its clear parts alone. Unlike TextureFor,
// a changed version replaces the texture even at the same size.
SDL_Texture* SdlRenderBackend::SilhouetteFor(const std::shared_ptr<Texture2D>& texture) {
  if (!texture || texture->width() == 0 || texture->height() == 0) return nullptr;
  const std::uint64_t version = texture->version();
  auto it = silhouettes_.find(texture.get());
  if (it != silhouettes_.end()) {
    if (it->second.asset.lock() == texture && it->second.version == version) return it->second.texture;
    SDL_DestroyTexture(it->second.texture);
    silhouettes_.erase(it);
  }
  SDL_Texture* shape = SDL_CreateTexture(window_->renderer(), SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                         texture->width(), texture->height());
  if (!shape) return nullptr;
  const auto pixels = texture->pixels();
  const auto pitch = static_cast<std::size_t>(texture->width()) * 4;
  const auto rows = static_cast<std::size_t>(texture->height());
  pageScratch_.resize(pixels.size());
  for (std::size_t row = 0; row < rows; ++row)
    for (std::size_t x = 0; x < pitch; x += 4) {
      std::uint8_t* out = pageScratch_.data() + row * pitch + x;
      out[0] = out[1] = out[2] = 255;
      // Alpha is the fourth byte of a pixel, read from the mirrored row so that the silhouette
      // lies the same way up as the uploaded picture.
      out[3] = pixels[(rows - 1 - row) * pitch + x + 3];
    }
  SDL_UpdateTexture(shape, nullptr, pageScratch_.data(), static_cast<int>(pitch));
  SDL_SetTextureBlendMode(shape, SDL_BLENDMODE_ADD);
  SDL_SetTextureScaleMode(shape, SDL_ScaleModeNearest);
  silhouettes_.emplace(texture.get(), Uploaded{texture, shape, version, texture->width(), texture->height()});
  return shape;
}

// Lays the band of light over a quad that has just been drawn. ShineBand gives polygons in the
// quad's own 0 to 1 square, with an intensity at each corner; they are mapped to screen and
// texture alike and drawn in one geometry call. The item must have a shine, which Draw checks.
void SdlRenderBackend::DrawShine(const DrawItem& item, int screenHeight) {
  const Shine& shine = *item.shine;
  SDL_Texture* shape = SilhouetteFor(item.texture);
  const auto& p = item.screen;
  const auto h = static_cast<float>(screenHeight);
  const Rect& r = item.uv;
  // The quad's own square onto the screen and the texture, as its corners place it.
  const auto place = [&](Vector2 st) {
    // Corner 0 is the origin, corner 3 the end of the s axis and corner 1 the end of the t axis,
    // so the band follows a turned or skewed quad.
    const Vector2 at = p[0] + (p[3] - p[0]) * st.x + (p[1] - p[0]) * st.y;
    return SDL_FPoint{at.x, h - at.y};
  };
  const auto texel = [&](Vector2 st) { return SDL_FPoint{r.x + st.x * r.width, 1 - (r.y + st.y * r.height)}; };
  const float alpha = shine.brightness * shine.color.a * item.color.a;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  for (const ShineBand::Piece& piece : ShineBand(shine).Pieces()) {
    const int first = static_cast<int>(vertices.size());
    for (std::size_t k = 0; k < piece.corners.size(); ++k) {
      // The intensity goes into the vertex alpha, so SDL blends it smoothly between corners. Bytes
      // limits a product above 1 to full strength.
      const SDL_Color colour = Bytes({shine.color.r, shine.color.g, shine.color.b, piece.intensity[k] * alpha});
      vertices.push_back({place(piece.corners[k]), colour, texel(piece.corners[k])});
    }
    // A fan from the piece's first corner: five corners give 0-1-2, 0-2-3 and 0-3-4. This needs
    // convex pieces with their corners in order.
    for (int k = 1; k + 1 < static_cast<int>(piece.corners.size()); ++k)
      indices.insert(indices.end(), {first, first + k, first + k + 1});
  }
  if (indices.empty()) return;
  SDL_Renderer* renderer = window_->renderer();
  if (shape) {
    SDL_SetTextureColorMod(shape, 255, 255, 255);
    SDL_SetTextureAlphaMod(shape, 255);
  } else {
    // Geometry without a texture takes the renderer's blend mode; a silhouette carries its own.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_ADD);
  }
  SDL_RenderGeometry(renderer, shape, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                     static_cast<int>(indices.size()));
  // Draw sets this mode once for the whole list, so the fills after this item rely on getting it
  // back.
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

// Keeps one SDL texture for each glyph page, at the same index, and sends the page again when its
// version has changed. Null means an index out of range or a texture that could not be created,
// and DrawText then skips the glyph.
SDL_Texture* SdlRenderBackend::PageTexture(std::size_t index) {
  const auto& pages = glyphs_.pages();
  if (index >= pages.size()) return nullptr;
  // Grown before the reference below is taken, since a resize may move the entries.
  if (pages_.size() < pages.size()) pages_.resize(pages.size());
  Page& page = pages_[index];
  if (!page.texture) {
    page.texture = SDL_CreateTexture(window_->renderer(), SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                     GlyphPage::kSize, GlyphPage::kSize);
    if (!page.texture) return nullptr;
    SDL_SetTextureBlendMode(page.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(page.texture, SDL_ScaleModeNearest);
  }
  if (page.version != pages[index].version || page.version == 0) {
    // White, with the glyphs' coverage as alpha; the vertex colour tints it.
    const auto& coverage = pages[index].coverage;
    pageScratch_.resize(coverage.size() * 4);
    for (std::size_t i = 0; i < coverage.size(); ++i) {
      pageScratch_[i * 4] = pageScratch_[i * 4 + 1] = pageScratch_[i * 4 + 2] = 255;
      pageScratch_[i * 4 + 3] = coverage[i];
    }
    SDL_UpdateTexture(page.texture, nullptr, pageScratch_.data(), GlyphPage::kSize * 4);
    page.version = pages[index].version;
    if (page.version == 0) page.version = 1;
  }
  return page.texture;
}

// A clip without width or height stands for no clipping at all, not for hiding the item.
void SdlRenderBackend::SetClip(const DrawItem& item, int screenHeight) {
  if (item.clip.width > 0 && item.clip.height > 0) {
    // The same pixels the rasteriser keeps: floor of the low edges, ceiling of the high ones.
    const int x0 = static_cast<int>(std::floor(item.clip.x));
    const int x1 = static_cast<int>(std::ceil(item.clip.x + item.clip.width));
    const int y0 = static_cast<int>(std::floor(item.clip.y));
    const int y1 = static_cast<int>(std::ceil(item.clip.y + item.clip.height));
    // The high edge becomes the top. On a screen 100 high, a clip from y 10.2 to 15.2 covers rows
    // 10 to 16, so the rectangle starts at 84 and is 6 high.
    const SDL_Rect rect{x0, screenHeight - y1, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    SDL_RenderSetClipRect(window_->renderer(), &rect);
  } else {
    SDL_RenderSetClipRect(window_->renderer(), nullptr);
  }
}

void SdlRenderBackend::DrawText(const DrawItem& item, int screenHeight) {
  if (item.fontSize <= 0) return;
  const TextBox box = TextBox::Of(item);
  const int originX = box.originX(), originTop = screenHeight - box.originTop();
  SDL_Renderer* renderer = window_->renderer();
  // A negative index means no caret. The bar comes before the test for empty text, so an empty
  // field still shows it, and glyphs are drawn over it.
  if (item.caretIndex >= 0) {
    // The rasteriser's bar: whole pixels from the caret's column, as tall as its line.
    const CaretStop stop = texts_.Caret(item);
    const SDL_Color colour = Bytes(item.color);
    // A thin caret still gets one pixel: a width of 0.3 would round to 0 and vanish.
    const SDL_Rect bar{originX + stop.x, originTop + stop.y,
                       std::max(1, static_cast<int>(std::lround(item.caretWidth))), stop.height};
    SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, colour.a);
    SDL_RenderFillRect(renderer, &bar);
  }
  if (item.text.empty()) return;
  const TextLayout& layout = texts_.Get(item);
  for (const PlacedGlyph& g : layout.glyphs) {
    SDL_Texture* page = PageTexture(static_cast<std::size_t>(g.page));
    if (!page) continue;
    // Whole pixels one to one: each glyph lands exactly where the rasteriser puts it.
    const SDL_Color colour = Bytes(g.color);  // the item's colour is in it
    // Glyphs share a page texture and a plain copy has no vertex colours, so the tint is set anew
    // for each glyph.
    SDL_SetTextureColorMod(page, colour.r, colour.g, colour.b);
    SDL_SetTextureAlphaMod(page, colour.a);
    const SDL_Rect src{g.u, g.v, g.width, g.height};
    const SDL_Rect dst{originX + g.x, originTop + g.y, g.width, g.height};
    SDL_RenderCopy(renderer, page, &src, &dst);
  }
}

namespace {

// Corners bottom-left, top-left, top-right, bottom-right of an upright rectangle.
bool Upright(const std::array<Vector2, 4>& p) {
  // Allows a thousandth of a pixel of drift from float arithmetic. The last two tests turn away
  // mirrored and empty rectangles, which the plain copy in DrawQuad cannot show.
  constexpr float kEps = 1e-3f;
  return std::fabs(p[0].x - p[1].x) < kEps && std::fabs(p[2].x - p[3].x) < kEps && std::fabs(p[1].y - p[2].y) < kEps &&
         std::fabs(p[0].y - p[3].y) < kEps && p[2].x > p[0].x && p[1].y > p[0].y;
}

}  // namespace

// Picks the simplest way that gives the right pixels: slices, a straight copy or fill for upright
// quads, the rotating copy on the software renderer, or else two triangles.
void SdlRenderBackend::DrawQuad(const DrawItem& item, int screenHeight) {
  SDL_Renderer* renderer = window_->renderer();
  SDL_Texture* texture = TextureFor(item.texture);
  const SDL_Color colour = Bytes(item.color);
  // Without a picture there is nothing to slice, so such an item goes on as a plain coloured quad.
  if (item.sliced && texture) return DrawSliced(item, screenHeight);
  const Rect& r = item.uv;
  const auto h = static_cast<float>(screenHeight);
  // A negative uv size means a mirrored picture. A source rectangle cannot express that, so it
  // takes the paths below.
  if (Upright(item.screen) && r.width > 0 && r.height > 0) {
    // The pixels whose centres the rectangle covers, as the rasteriser picks them: an edge a
    // hair off a whole pixel (a camera's canvas) then lands where the rasteriser puts it.
    const auto edge = [](float at) { return std::ceil(at - 0.5f); };
    // Edges at 10.4 and 20.6 become 10 and 21: the centres 10.5 and 20.5 lie inside, while 9.5 and
    // 21.5 do not.
    const float x0 = edge(item.screen[0].x), x1 = edge(item.screen[2].x);
    const float y0 = edge(item.screen[0].y), y1 = edge(item.screen[1].y);
    const SDL_FRect dst{x0, h - y1, x1 - x0, y1 - y0};
    if (!texture) {
      SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, colour.a);
      SDL_RenderFillRectF(renderer, &dst);
      return;
    }
    // The source's top comes from the uv's upper edge. In a picture 64 high, the bottom quarter (y
    // 0, height 0.25) starts at row 48 and is 16 rows tall.
    const auto tw = static_cast<float>(item.texture->width()), th = static_cast<float>(item.texture->height());
    // Texels from the top row, as uploaded.
    const SDL_Rect src{static_cast<int>(std::lround(r.x * tw)),
                       static_cast<int>(std::lround((1 - r.y - r.height) * th)),
                       static_cast<int>(std::lround(r.width * tw)), static_cast<int>(std::lround(r.height * th))};
    SDL_SetTextureColorMod(texture, colour.r, colour.g, colour.b);
    SDL_SetTextureAlphaMod(texture, colour.a);
    SDL_RenderCopyF(renderer, texture, &src, &dst);
    return;
  }
  // A false answer means the shape is no rectangle or the copy failed; the triangles below then
  // draw it.
  if (texture && window_->software() && DrawTurned(item, texture, colour, screenHeight)) return;
  // Other shapes: two triangles, as the rasteriser splits them.
  const SDL_FPoint uv[4] = {
      {r.x, 1 - r.y}, {r.x, 1 - r.y - r.height}, {r.x + r.width, 1 - r.y - r.height}, {r.x + r.width, 1 - r.y}};
  SDL_Vertex vertices[4];
  for (std::size_t k = 0; k < 4; ++k) vertices[k] = {{item.screen[k].x, h - item.screen[k].y}, colour, uv[k]};
  static constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
  if (texture) {
    // The vertices carry the item's colour, so the texture's own tint, perhaps left by an earlier
    // copy, goes back to neutral.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
  }
  SDL_RenderGeometry(renderer, texture, vertices, 4, kIndices, 6);
}

// The corners keep their texels one to one, the edges stretch along and the middle both ways,
// as the rasteriser's slicing maps each pixel: each piece is drawn as a picture of its own.
void SdlRenderBackend::DrawSliced(const DrawItem& item, int screenHeight) {
  // Borders are fractions, with x from the left, y from the bottom, z from the right and w from
  // the top. An x of 0.1 and a z of 0.2 cut the quad at 0, 0.1, 0.8 and 1. The uv border has its
  // own fractions, so a corner can keep its texel size while the quad grows.
  const Vector4& b = item.sliceBorder;
  const Vector4& bu = item.sliceUvBorder;
  // Cuts across the quad (0 to 1) and the same cuts across the uv rect.
  const float across[4] = {0, b.x, 1 - b.z, 1}, up[4] = {0, b.y, 1 - b.w, 1};
  const float uvAcross[4] = {0, bu.x, 1 - bu.z, 1}, uvUp[4] = {0, bu.y, 1 - bu.w, 1};
  const Rect& r = item.uv;
  const auto& p = item.screen;
  // Upright pieces meet on whole pixels: a cut between two pixels would leave a seam.
  const bool upright = Upright(p);
  const auto place = [&](float s, float t) {
    const Vector2 at = p[0] + (p[3] - p[0]) * s + (p[1] - p[0]) * t;
    return upright ? Vector2{std::round(at.x), std::round(at.y)} : at;
  };
  DrawItem piece = item;
  // DrawQuad sends a sliced item back here, so without this the two would call each other forever.
  piece.sliced = false;
  for (std::size_t row = 0; row < 3; ++row)
    for (std::size_t column = 0; column < 3; ++column) {
      if (row == 1 && column == 1 && !item.fillCenter) continue;
      const float s0 = across[column], s1 = across[column + 1], t0 = up[row], t1 = up[row + 1];
      // A border of 0 leaves an empty strip, and borders that overlap turn the middle around: 0.6
      // from both sides gives 0.6 to 0.4. Neither has anything to draw.
      if (s1 <= s0 || t1 <= t0) continue;
      // The corners keep the order DrawQuad and Upright expect: bottom-left, top-left, top-right,
      // bottom-right.
      piece.screen = {place(s0, t0), place(s0, t1), place(s1, t1), place(s1, t0)};
      piece.uv = {r.x + uvAcross[column] * r.width, r.y + uvUp[row] * r.height,
                  (uvAcross[column + 1] - uvAcross[column]) * r.width, (uvUp[row + 1] - uvUp[row]) * r.height};
      DrawQuad(piece, screenHeight);
    }
}

// Every quad as two triangles of one geometry call; the vertices carry the colours.
void SdlRenderBackend::DrawQuads(const DrawItem& item, int screenHeight) {
  // Vertices come in fours, and a remainder is left out: 10 vertices make 2 quads.
  const std::size_t quads = item.vertices.size() / 4;
  if (quads == 0) return;
  SDL_Texture* texture = TextureFor(item.texture);
  const auto h = static_cast<float>(screenHeight);
  // These buffers are members, so their storage serves again for the next mesh.
  quadVertices_.clear();
  quadIndices_.clear();
  for (std::size_t k = 0; k < quads * 4; ++k) {
    const MeshVertex& v = item.vertices[k];
    const Color c{v.color.r * item.color.r, v.color.g * item.color.g, v.color.b * item.color.b,
                  v.color.a * item.color.a};
    // Texels from the top row, as uploaded.
    quadVertices_.push_back({{v.screen.x, h - v.screen.y}, Bytes(c), {v.uv.x, 1 - v.uv.y}});
  }
  for (std::size_t q = 0; q < quads; ++q) {
    const int first = static_cast<int>(q * 4);
    // Quad 2 starts at vertex 8 and becomes 8-9-10 and 8-10-11, the same split as in DrawQuad.
    for (const int corner : {0, 1, 2, 0, 2, 3}) quadIndices_.push_back(first + corner);
  }
  if (texture) {
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
  }
  SDL_RenderGeometry(window_->renderer(), texture, quadVertices_.data(), static_cast<int>(quadVertices_.size()),
                     quadIndices_.data(), static_cast<int>(quadIndices_.size()));
}

// The software renderer stretches triangle texture coordinates over one texel less than the
// rasteriser does; a turned or mirrored rectangle goes through its rotating copy instead,
// which samples texel centres.
bool SdlRenderBackend::DrawTurned(const DrawItem& item, SDL_Texture* texture, SDL_Color colour, int screenHeight) {
  // Describes the quad as an unturned rectangle around its centre plus an angle and flips, which
  // is what SDL's rotating copy takes. False, with nothing drawn, hands the quad back to
  // DrawQuad's triangles.
  const auto& p = item.screen;
  const Vector2 across = p[3] - p[0], up = p[1] - p[0];
  const float width = std::sqrt(across.x * across.x + across.y * across.y);
  const float height = std::sqrt(up.x * up.x + up.y * up.y);
  // Too thin for a dependable direction, and the angle below needs one.
  if (width < 1e-3f || height < 1e-3f) return false;
  // A rectangle: opposite corners meet and the sides are square to each other.
  const Vector2 far = p[0] + across + up - p[2];
  if (std::fabs(far.x) > 0.01f || std::fabs(far.y) > 0.01f) return false;
  // The dot product is compared with the side lengths, so the test is about the angle whatever the
  // size: sides may be about 0.06 degrees off square.
  if (std::fabs(across.x * up.x + across.y * up.y) > 0.001f * width * height) return false;
  const Rect& r = item.uv;
  int flip = SDL_FLIP_NONE;
  // A negative cross product means up lies on the other side of across than usual. The angle is
  // taken from across, so up is the axis to flip. A mirrored quad with a negative uv height
  // toggles this flag twice and ends unflipped.
  if (across.x * up.y - across.y * up.x < 0) flip ^= SDL_FLIP_VERTICAL;  // mirrored on screen
  if (r.width < 0) flip ^= SDL_FLIP_HORIZONTAL;
  if (r.height < 0) flip ^= SDL_FLIP_VERTICAL;
  // A negative size counts back from its start, so the lower edge is the smaller end: x 1 with
  // width -0.5 starts at 0.5. The flips above supply the mirroring.
  const float u0 = std::min(r.x, r.x + r.width), v0 = std::min(r.y, r.y + r.height);
  const auto tw = static_cast<float>(item.texture->width()), th = static_cast<float>(item.texture->height());
  const SDL_Rect src{
      static_cast<int>(std::lround(u0 * tw)), static_cast<int>(std::lround((1 - v0 - std::fabs(r.height)) * th)),
      static_cast<int>(std::lround(std::fabs(r.width) * tw)), static_cast<int>(std::lround(std::fabs(r.height) * th))};
  // SDL turns the copy around the middle of dst, as no other pivot is given, so dst has to share
  // the quad's centre. A bottom edge that points straight up gives -90 degrees.
  const Vector2 centre = (p[0] + p[2]) * 0.5f;
  const SDL_FRect dst{centre.x - width / 2, static_cast<float>(screenHeight) - centre.y - height / 2, width, height};
  // y up on the screen, y down in the window: a turn to the left there is one to the right here.
  const double degrees =
      -std::atan2(static_cast<double>(across.y), static_cast<double>(across.x)) * 180.0 / 3.14159265358979323846;
  SDL_SetTextureColorMod(texture, colour.r, colour.g, colour.b);
  SDL_SetTextureAlphaMod(texture, colour.a);
  return SDL_RenderCopyExF(window_->renderer(), texture, &src, &dst, degrees, nullptr,
                           static_cast<SDL_RendererFlip>(flip)) == 0;
}

// Draws into whichever render target is current, so callers set it first.
void SdlRenderBackend::Draw(const DrawList& frame) {
  SDL_Renderer* renderer = window_->renderer();
  const SDL_Color clear = Bytes(frame.clearColor);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, clear.r, clear.g, clear.b, clear.a);
  SDL_RenderSetClipRect(renderer, nullptr);
  SDL_RenderClear(renderer);
  // Fills without a texture blend by this mode, and half-clear colours would overwrite what lies
  // below without it.
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  const Rect* clip = nullptr;
  for (const DrawItem& item : frame.items) {
    // Items in a row often share a clip, so SDL is told only when it changes. The null start makes
    // the first item set its own. The pointer refers into frame.items, which stays unchanged
    // during the loop.
    if (!clip || !(item.clip == *clip)) {
      SetClip(item, frame.height);
      clip = &item.clip;
    }
    if (item.kind == DrawKind::Text) {
      DrawText(item, frame.height);
    } else if (item.kind == DrawKind::Quads) {
      DrawQuads(item, frame.height);
    } else {
      DrawQuad(item, frame.height);
      // The shine goes on after its quad, because it adds light to what is already there.
      if (item.shine && item.kind == DrawKind::Quad) DrawShine(item, frame.height);
    }
  }
  SDL_RenderSetClipRect(renderer, nullptr);
}

// Shows a frame. A null frame changes nothing, and the window keeps its last picture.
void SdlRenderBackend::Present(std::shared_ptr<const DrawList> frame) {
  if (!frame) return;
  SDL_Renderer* renderer = window_->renderer();
  // The screen texture is kept from frame to frame and made anew when the frame's size changes.
  if (!target_ || targetW_ != frame->width || targetH_ != frame->height) {
    if (target_) SDL_DestroyTexture(target_);
    targetW_ = std::max(1, frame->width);
    targetH_ = std::max(1, frame->height);
    target_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, targetW_, targetH_);
    if (!target_) {
      Log::Error(std::string("[Window] cannot create the screen texture: ") + SDL_GetError());
      // last_ still holds the previous frame here, and nothing has been shown.
      return;
    }
    SDL_SetTextureScaleMode(target_, SDL_ScaleModeNearest);
  }
  // The previous frame lets go of its pictures first, so textures of dead assets go now.
  last_ = std::move(frame);
  DropDeadTextures();
  // The list is drawn at the frame's own size first; scaling happens once, in the copy to the
  // window, so item coordinates need no knowledge of the window.
  SDL_SetRenderTarget(renderer, target_);
  Draw(*last_);
  SDL_SetRenderTarget(renderer, nullptr);
  // The screen in its area of the window; bars elsewhere.
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  const PixelArea area = window_->ScreenArea();
  const SDL_Rect dst{area.x, area.y, area.width, area.height};
  SDL_RenderCopy(renderer, target_, nullptr, &dst);
  SDL_RenderPresent(renderer);
}

// Draws a list offscreen and stores the result in target's pixels. If a step fails, an error is
// logged and target keeps what it had.
void SdlRenderBackend::RenderToTexture(const DrawList& list, Texture2D& target) {
  SDL_Renderer* renderer = window_->renderer();
  const int width = std::max(1, list.width), height = std::max(1, list.height);
  // One offscreen texture serves all calls and is replaced when a list of another size comes.
  if (!offscreen_ || offscreenW_ != width || offscreenH_ != height) {
    if (offscreen_) SDL_DestroyTexture(offscreen_);
    offscreen_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_TARGET, width, height);
    offscreenW_ = width;
    offscreenH_ = height;
    if (!offscreen_) {
      Log::Error(std::string("[Window] cannot create a camera's texture: ") + SDL_GetError());
      return;
    }
  }
  SDL_Texture* previous = SDL_GetRenderTarget(renderer);
  SDL_SetRenderTarget(renderer, offscreen_);
  Draw(list);
  RgbaImage image(width, height);
  // The read takes from the current render target, so it has to come before the old target is put
  // back.
  const int read = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, image.pixels.data(), width * 4);
  // Restored before the result is checked, so a failed read does not leave later drawing pointed
  // offscreen.
  SDL_SetRenderTarget(renderer, previous);
  if (read != 0) {
    Log::Error(std::string("[Window] cannot read a camera's texture back: ") + SDL_GetError());
    return;
  }
  target.SetPixels(ToImageData(image));
}

// Reads back the last presented frame at the screen's own size, without the window's scaling or
// bars. The image is empty before the first Present or when the read fails.
RgbaImage SdlRenderBackend::Capture() const {
  if (!target_ || !last_) return {};
  RgbaImage image(targetW_, targetH_);
  SDL_Renderer* renderer = window_->renderer();
  SDL_SetRenderTarget(renderer, target_);
  const int read = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, image.pixels.data(), targetW_ * 4);
  // Back to the window on both outcomes, as Present leaves it.
  SDL_SetRenderTarget(renderer, nullptr);
  if (read != 0) {
    Log::Error(std::string("[Window] cannot read the screen back: ") + SDL_GetError());
    return {};
  }
  return image;
}

}  // namespace Stage
