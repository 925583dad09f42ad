/*
 * Rasterises draw lists on the CPU, either the last presented frame or one meant for a texture.
 * Both paths first call OpenFonts(), which builds the glyph and text caches once and keeps them.
 */
#include "stage/render/NullRenderBackend.h"

#include <cstring>

#include "stage/render/Rasterizer.h"

namespace Stage {

void NullRenderBackend::OpenFonts() const {
  if (glyphs_) return;
  glyphs_ = std::make_unique<GlyphCache>();
  texts_ = std::make_unique<TextLayoutCache>(*glyphs_);
}

RgbaImage NullRenderBackend::Capture() const {
  // Before the first frame the image is empty and no fonts are opened.
  if (presented_ == 0) return {};
  OpenFonts();
  return Rasterize(*last_, *texts_);
}

void NullRenderBackend::SetResolution(int width, int height) {
  if (width <= 0 || height <= 0 || screen_.width <= 0 || screen_.height <= 0) return;
  // Taken before the size is overwritten: going from 1920 to 960 wide gives 0.5, which halves the
  // safe area's x and width.
  const float sx = static_cast<float>(width) / static_cast<float>(screen_.width);
  const float sy = static_cast<float>(height) / static_cast<float>(screen_.height);
  Rect& safe = screen_.safeArea;
  if (safe.width > 0 && safe.height > 0) safe = {safe.x * sx, safe.y * sy, safe.width * sx, safe.height * sy};
  screen_.width = width;
  screen_.height = height;
}

void NullRenderBackend::RenderToTexture(const DrawList& list, Texture2D& target) {
  OpenFonts();
  target.SetPixels(ToImageData(Rasterize(list, *texts_)));
}

}  // namespace Stage
