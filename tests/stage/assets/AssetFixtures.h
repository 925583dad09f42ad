#pragma once
// Real files for asset tests: zip archives written with libzip, PNGs with stb_image_write,
// WAV files by hand.
#include <stb_image_write.h>
#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/Files.h"

// Built into the Debian stb library; its header declares it only with the implementation.
extern "C" unsigned char* stbi_write_png_to_mem(const unsigned char* pixels, int stride_bytes, int x, int y, int n,
                                                int* out_len);

namespace Testing {

// The object behind a pointer the test expects to be there (fails the test by throwing).
template <class P>
auto& Must(const P& pointer) {
  if (!pointer) throw std::runtime_error("expected an object, got null");
  return *pointer;
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// A zip archive at `file` holding the entries, in order, deflated.
inline void WriteZip(const std::filesystem::path& file, const Entries& entries) {
  int error = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("zip_open failed");
  for (const auto& [name, bytes] : entries) {
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(source);
      zip_discard(archive);
      throw std::runtime_error("zip_file_add failed for " + name);
    }
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
}

// A PNG whose pixel (x, y), counted from the top-left as files store them, is
// (x * 10, y * 10, 7, 255).
inline std::string PngBytes(int width, int height) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height * 4));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      auto* p = &rgba[static_cast<std::size_t>((y * width + x) * 4)];
      p[0] = static_cast<std::uint8_t>(x * 10);
      p[1] = static_cast<std::uint8_t>(y * 10);
      p[2] = 7;
      p[3] = 255;
    }
  int length = 0;
  unsigned char* png = stbi_write_png_to_mem(rgba.data(), width * 4, width, height, 4, &length);
  if (!png) throw std::runtime_error("stbi_write_png_to_mem failed");
  std::string bytes(reinterpret_cast<const char*>(png), static_cast<std::size_t>(length));
  std::free(png);
  return bytes;
}

// A PCM WAV file of `frames` silent sample frames.
inline std::string WavBytes(int channels, int rate, int bits, int frames, std::uint16_t format = 1) {
  const auto le = [](std::string& s, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  const auto blockAlign = static_cast<std::uint32_t>(channels * bits / 8);
  const auto dataSize = blockAlign * static_cast<std::uint32_t>(frames);
  std::string s = "RIFF";
  le(s, 36 + dataSize, 4);
  s += "WAVEfmt ";
  le(s, 16, 4);
  le(s, format, 2);
  le(s, static_cast<std::uint32_t>(channels), 2);
  le(s, static_cast<std::uint32_t>(rate), 4);
  le(s, static_cast<std::uint32_t>(rate) * blockAlign, 4);
  le(s, blockAlign, 2);
  le(s, static_cast<std::uint32_t>(bits), 2);
  s += "data";
  le(s, dataSize, 4);
  s.append(dataSize, '\0');
  return s;
}

}  // namespace Testing
