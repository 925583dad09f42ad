/*
 * Creates the pixel storage that cameras draw into and tells which format numbers can be drawn.
 */
#include "stage/render/RenderTexture.h"

#include <algorithm>

namespace Stage {

namespace {
ImageData Cleared(int width, int height) {
  ImageData image;
  // Sizes below 1 become 1, so a request for 0 by -5 yields one clear pixel of four bytes.
  image.width = std::max(1, width);
  image.height = std::max(1, height);
  image.rgba.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4, 0);
  return image;
}
}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format)
    : Texture2D("RenderTexture", Cleared(width, height)), depth_(depth), format_(format) {}

bool RenderTexture::SupportsFormat(int format) {
  return format == static_cast<int>(RenderTextureFormat::ARGB32) ||
         format == static_cast<int>(RenderTextureFormat::Default);
}

}  // namespace Stage
