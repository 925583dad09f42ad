#pragma once
// PNG files for screenshots, previews and tests.
#include <filesystem>
#include <string>

#include "stage/render/RgbaImage.h"

namespace Stage {

// Writes the image; an error text, empty on success.
[[nodiscard]] std::string WritePng(const RgbaImage& image, const std::filesystem::path& path);
// Reads a PNG (or another image format the decoder knows) as RGBA; an error text, empty on success.
[[nodiscard]] std::string ReadPng(const std::filesystem::path& path, RgbaImage& out);

}  // namespace Stage
