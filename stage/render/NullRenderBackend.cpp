/*
 * Rasterises the last presented frame on demand; before any, returns an empty image.
 */
#include "stage/render/NullRenderBackend.h"

#include "stage/render/Rasterizer.h"

namespace Stage {

RgbaImage NullRenderBackend::Capture() const {
  if (presented_ == 0) return {};
  return Rasterize(*last_);
}

}  // namespace Stage
