/*
 * Keeps a stream's content in a byte vector, with one position that reads and writes share.
 */
#pragma once
#include "storage/files/Stream.h"

namespace Framework::Utility {

class MemoryStream final : public Stream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(Bytes bytes) : bytes_(std::move(bytes)) {}

  std::size_t Read(std::span<std::uint8_t> buffer) override;
  void Write(std::span<const std::uint8_t> data) override;
  // Any position is accepted; the vector grows only when Write needs it.
  void Seek(std::uint64_t position) override { position_ = position; }
  [[nodiscard]] std::uint64_t Position() const override { return position_; }
  [[nodiscard]] std::uint64_t Length() const override { return bytes_.size(); }

  [[nodiscard]] const Bytes& bytes() const { return bytes_; }
  // Callable only on an rvalue, since it moves the content out.
  [[nodiscard]] Bytes TakeBytes() && { return std::move(bytes_); }

 private:
  Bytes bytes_;
  std::uint64_t position_ = 0;
};

}  // namespace Framework::Utility
