/*
 * Decodes PNG bytes into bottom-row-first RGBA and keeps them in a texture whose pixels can be
 * replaced or edited. DecodePng checks length, signature and header size before it decodes, and
 * fills a plain ImageData without touching a texture; FromPng wraps that result. Both ways of
 * changing pixels raise one version counter, so a reader can compare numbers to notice a change.
 */
#include "stage/assets/Texture2D.h"

#include <stb_image.h>

#include <cstring>
#include <limits>

namespace Stage {

namespace {
// Frees the decoder's buffer on whichever return leaves DecodePng; null is fine to free, so a
// failed load needs no special case.
struct StbiPixels {
  stbi_uc* data = nullptr;
  ~StbiPixels() { stbi_image_free(data); }
};
// Pictures past this many pixels are refused before any allocation for them.
constexpr long long kMaxPixels = 16384LL * 16384LL;
}  // namespace

bool DecodePng(std::span<const std::uint8_t> bytes, ImageData& out, std::string& error) {
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    error = "the picture is too large to decode";
    return false;
  }
  const auto length = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The library can decode other formats too, so the signature decides. Testing the length first
  // keeps memcmp inside the bytes.
  if (bytes.size() < sizeof kSignature || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0) {
    error = "not a PNG file (no PNG signature)";
    return false;
  }
  if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels)) {
    error = std::string("not a readable PNG (") + (stbi_failure_reason() ? stbi_failure_reason() : "unknown") + ")";
    return false;
  }
  // The product is taken in 64 bits: 65536 x 65536 would overflow an int.
  if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxPixels) {
    error = "PNG size " + std::to_string(width) + "x" + std::to_string(height) + " is out of range";
    return false;
  }
  StbiPixels pixels;
  pixels.data = stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4);
  if (!pixels.data) {
    error = std::string("PNG does not decode (") + (stbi_failure_reason() ? stbi_failure_reason() : "unknown") + ")";
    return false;
  }
  const auto rowBytes = static_cast<std::size_t>(width) * 4;
  const auto rows = static_cast<std::size_t>(height);
  // Failures return before this point, leaving the caller's image untouched.
  out.width = width;
  out.height = height;
  out.rgba.resize(rowBytes * rows);
  // Files store the top row first; textures keep the bottom row first.
  for (std::size_t row = 0; row < rows; ++row)
    std::memcpy(out.rgba.data() + (rows - 1 - row) * rowBytes, pixels.data + row * rowBytes, rowBytes);
  return true;
}

Texture2D::Texture2D(std::string name, ImageData image) : Object(std::move(name)), image_(std::move(image)) {}

void Texture2D::SetPixels(ImageData image) {
  // A size that disagrees with the byte count becomes an empty 0x0 picture, and still counts as a
  // change.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
    image = {};
  image_ = std::move(image);
  ++version_;
}

// The version rises when the span is handed out, not when it is written, so call this again for a
// later edit. SetPixels replaces the buffer and ends earlier spans.
std::span<std::uint8_t> Texture2D::EditPixels() {
  ++version_;
  return image_.rgba;
}

std::shared_ptr<Texture2D> Texture2D::FromPng(std::span<const std::uint8_t> bytes, std::string name,
                                              std::string& error) {
  ImageData image;
  if (!DecodePng(bytes, image, error)) return nullptr;
  return std::make_shared<Texture2D>(std::move(name), std::move(image));
}

Color Texture2D::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return Color::clear();
  // With width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
  const auto at =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(image_.width) + static_cast<std::size_t>(x)) * 4;
  const auto channel = [&](std::size_t i) { return static_cast<float>(image_.rgba[at + i]) / 255.0f; };
  return Color{channel(0), channel(1), channel(2), channel(3)};
}

}  // namespace Stage
