#include "stage/net/DownloadHandlerBuffer.h"

#include <algorithm>

namespace Stage {

void DownloadHandlerBuffer::ReceiveContentLength(std::uint64_t length) {
  // A hint only: a lying server must not make us reserve gigabytes up front.
  constexpr std::uint64_t kMaxReserve = 64u << 20;
  bytes_.reserve(static_cast<std::size_t>(std::min(length, kMaxReserve)));
}

bool DownloadHandlerBuffer::ReceiveData(std::span<const std::uint8_t> chunk) {
  bytes_.insert(bytes_.end(), chunk.begin(), chunk.end());
  return true;
}

}  // namespace Stage
