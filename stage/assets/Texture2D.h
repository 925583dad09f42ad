#pragma once
// A decoded picture: RGBA8 pixels, bottom row first, so (0, 0) is the lower-left corner as
// in sprite rects and the UI's y-up space.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "stage/assets/AssetKinds.h"
#include "stage/math/Color.h"
#include "stage/object/Object.h"

namespace Stage {

// Pixels as decoded on a worker, before they become a texture on the main thread.
struct ImageData {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4, bottom row first
};

// Decodes PNG bytes; false with `error` set when they are not a readable PNG.
bool DecodePng(std::span<const std::uint8_t> bytes, ImageData& out, std::string& error);

class Texture2D : public Object {
 public:
  static constexpr const char* kTypeName = KindName(AssetKind::Texture);

  Texture2D(std::string name, ImageData image);

  // A texture from PNG bytes; null with `error` set when they do not decode.
  [[nodiscard]] static std::shared_ptr<Texture2D> FromPng(std::span<const std::uint8_t> bytes, std::string name,
                                                          std::string& error);

  [[nodiscard]] int width() const { return image_.width; }
  [[nodiscard]] int height() const { return image_.height; }
  [[nodiscard]] std::span<const std::uint8_t> pixels() const { return image_.rgba; }
  // The pixel at (x, y), y up; transparent black outside the texture.
  [[nodiscard]] Color GetPixel(int x, int y) const;

  // Pictures that change after loading (camera output, video frames): the new pixels, of
  // any size. Each change counts up `version`, so back ends upload the texture again.
  void SetPixels(ImageData image);
  // The pixels to write in place (the size stays); counts as a change.
  [[nodiscard]] std::span<std::uint8_t> EditPixels();
  [[nodiscard]] std::uint64_t version() const { return version_; }

 private:
  ImageData image_;
  std::uint64_t version_ = 0;
};

}  // namespace Stage
