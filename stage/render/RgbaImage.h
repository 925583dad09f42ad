#pragma once
// A rendered picture: RGBA, 8 bits a channel, the top row first (as PNG files store it).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "stage/assets/Texture2D.h"
#include "stage/math/Color.h"

namespace Stage {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  RgbaImage() = default;
  RgbaImage(int w, int h)
      : width(w > 0 ? w : 0),
        height(h > 0 ? h : 0),
        pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0) {}

  [[nodiscard]] bool empty() const { return width == 0 || height == 0; }
  // Screen coordinates: x to the right, y up from the bottom row. Null outside the image.
  [[nodiscard]] std::uint8_t* At(int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return nullptr;
    const auto row = static_cast<std::size_t>(height - 1 - y);
    return pixels.data() + (row * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
  }
  [[nodiscard]] const std::uint8_t* At(int x, int y) const { return const_cast<RgbaImage*>(this)->At(x, y); }
  // The pixel as a colour; clear outside the image.
  [[nodiscard]] Color ColorAt(int x, int y) const {
    const std::uint8_t* p = At(x, y);
    if (!p) return Color::clear();
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
  }
};

// A rendered picture as texture pixels (bottom row first).
[[nodiscard]] inline ImageData ToImageData(const RgbaImage& image) {
  ImageData data;
  data.width = image.width;
  data.height = image.height;
  data.rgba.resize(image.pixels.size());
  const auto pitch = static_cast<std::size_t>(image.width) * 4;
  for (std::size_t row = 0; row < static_cast<std::size_t>(image.height); ++row)
    std::copy_n(image.pixels.data() + row * pitch, pitch,
                data.rgba.data() + (static_cast<std::size_t>(image.height) - 1 - row) * pitch);
  return data;
}

// A texture's pixels as a picture (top row first), to write or compare.
[[nodiscard]] inline RgbaImage ToRgbaImage(const Texture2D& texture) {
  RgbaImage image(texture.width(), texture.height());
  const std::span<const std::uint8_t> pixels = texture.pixels();
  const auto pitch = static_cast<std::size_t>(image.width) * 4;
  if (pixels.size() != image.pixels.size()) return image;
  for (std::size_t row = 0; row < static_cast<std::size_t>(image.height); ++row)
    std::copy_n(pixels.data() + row * pitch, pitch,
                image.pixels.data() + (static_cast<std::size_t>(image.height) - 1 - row) * pitch);
  return image;
}

}  // namespace Stage
