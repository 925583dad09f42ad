#include "stage/render/NullRenderBackend.h"

#include "stage/render/Rasterizer.h"

namespace Stage {

RgbaImage NullRenderBackend::Capture() const {
  if (presented_ == 0) return {};
  if (!glyphs_) {
    glyphs_ = std::make_unique<GlyphCache>();
    texts_ = std::make_unique<TextLayoutCache>(*glyphs_);
  }
  return Rasterize(*last_, *texts_);
}

}  // namespace Stage
