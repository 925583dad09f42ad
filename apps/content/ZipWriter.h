#pragma once
// Zip archives whose bytes depend only on their entries: fixed times, given order.
#include <cstdint>
#include <string>
#include <vector>

namespace Content {

struct ZipEntry {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// The archive's bytes in `out`; an error text, empty on success.
[[nodiscard]] std::string PackZip(const std::vector<ZipEntry>& entries, std::vector<std::uint8_t>& out);

}  // namespace Content
