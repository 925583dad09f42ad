#pragma once
// Keeps the whole body in memory: bytes and text.
#include <cstdint>
#include <vector>

#include "stage/net/DownloadHandler.h"

namespace Stage {

class DownloadHandlerBuffer final : public DownloadHandler {
 public:
  void ReceiveContentLength(std::uint64_t length) override;
  bool ReceiveData(std::span<const std::uint8_t> chunk) override;
  [[nodiscard]] std::span<const std::uint8_t> data() const override { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace Stage
