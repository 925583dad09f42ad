#pragma once
// Writes zip archives whose bytes depend only on their entries: fixed times, given order.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Content {

struct ZipEntry {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// An error text, empty on success. The file is replaced whole.
[[nodiscard]] std::string WriteZip(const std::filesystem::path& file, const std::vector<ZipEntry>& entries);

}  // namespace Content
