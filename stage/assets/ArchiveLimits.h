#pragma once
// How far a zip archive of outside origin may unpack: a small file must not grow into
// gigabytes of memory. Sizes are checked against the entry list and against what is read.
#include <cstdint>
#include <string>
#include <string_view>

namespace Stage {

struct ArchiveLimits {
  std::uint64_t maxEntryBytes = 256ull << 20;  // one unpacked entry
  std::uint64_t maxTotalBytes = 1ull << 30;    // all entries together
  // Unpacked bytes per packed byte of one entry; small entries (highly compressible texts
  // of a few pages) are not held to it.
  double maxRatio = 200;
  std::uint64_t ratioFreeBytes = 1ull << 20;

  // Empty when an entry of `size` unpacked bytes from `packed` bytes fits beside `totalSoFar`
  // bytes already unpacked; otherwise the problem, naming the entry.
  [[nodiscard]] std::string Check(std::string_view entry, std::uint64_t packed, std::uint64_t size,
                                  std::uint64_t totalSoFar) const {
    const std::string name = "entry \"" + std::string(entry) + "\"";
    if (size > maxEntryBytes)
      return name + " unpacks to " + std::to_string(size) + " bytes, more than the " + std::to_string(maxEntryBytes) +
             " allowed for one entry";
    if (size > maxTotalBytes || totalSoFar > maxTotalBytes - size)
      return name + " makes the archive unpack to more than the " + std::to_string(maxTotalBytes) + " bytes allowed";
    if (size > ratioFreeBytes && static_cast<double>(size) > maxRatio * static_cast<double>(packed))
      return name + " unpacks " + std::to_string(packed) + " bytes to " + std::to_string(size) + ", more than " +
             std::to_string(static_cast<long long>(maxRatio)) + " times its packed size";
    return {};
  }
};

}  // namespace Stage
