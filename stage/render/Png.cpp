/*
 * Moves RGBA images to and from files through the stb libraries, with the whole encoded file held
 * in memory in between. Writing gathers the encoder's output and hands it to
 * Files::WriteAtomically in one piece; reading decodes into a new image that replaces the caller's
 * only once decoding has succeeded.
 */
#include "stage/render/Png.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "stage/files/AtomicWrite.h"

namespace Stage {

namespace {
// Callback for the stb encoder: context is the vector WritePng passes in, and each block goes on
// its end.
void AppendBytes(void* context, void* data, int size) {
  auto& out = *static_cast<std::vector<unsigned char>*>(context);
  const auto* bytes = static_cast<const unsigned char*>(data);
  out.insert(out.end(), bytes, bytes + size);
}
}  // namespace

std::string WritePng(const RgbaImage& image, const std::filesystem::path& path) {
  if (image.empty()) return "cannot write an empty image to " + path.string();
  std::vector<unsigned char> encoded;
  if (!stbi_write_png_to_func(AppendBytes, &encoded, image.width, image.height, 4, image.pixels.data(),
                              image.width * 4))
    return "could not encode the PNG for " + path.string();
  // Written whole or not at all: a half-written screenshot would read as a broken file.
  return Files::WriteAtomically(path, Files::ByteSpan(encoded.data(), encoded.size()));
}

std::string ReadPng(const std::filesystem::path& path, RgbaImage& out) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return "cannot open " + path.string();
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return path.string() + " is empty";
  int width = 0, height = 0, channels = 0;
  // The final 4 asks for RGBA whatever the file holds, so the decoded buffer has width × height ×
  // 4 bytes, as the copy below expects.
  unsigned char* decoded =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
  if (!decoded) return path.string() + " is not a readable image: " + stbi_failure_reason();
  RgbaImage image(width, height);
  std::memcpy(image.pixels.data(), decoded, image.pixels.size());
  stbi_image_free(decoded);
  out = std::move(image);
  return {};
}

}  // namespace Stage
