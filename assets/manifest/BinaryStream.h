#pragma once
// Little-endian binary reading and writing with length-prefixed UTF-8 strings (the length
// in 7-bit groups, lowest first). The reader never reads past its bytes: the first short
// read or malformed length sets an error and every later read returns zero values.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace hoard {

class BinaryReader {
 public:
  explicit BinaryReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint8_t ReadByte();
  std::int32_t ReadInt32();
  std::int64_t ReadInt64();
  std::string ReadString();

  [[nodiscard]] bool failed() const { return !error_.empty(); }
  [[nodiscard]] const std::string& error() const { return error_; }
  [[nodiscard]] std::size_t remaining() const { return bytes_.size() - position_; }
  [[nodiscard]] std::size_t position() const { return position_; }
  // Marks the stream failed (counts that cannot fit, negative counts…); the first error stays.
  void Fail(std::string what);

 private:
  bool Take(std::size_t count, const char* what);
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
  std::string error_;
};

class BinaryWriter {
 public:
  void WriteByte(std::uint8_t v) { bytes_.push_back(v); }
  void WriteInt32(std::int32_t v) { WriteLittleEndian(static_cast<std::uint32_t>(v), 4); }
  void WriteInt64(std::int64_t v) { WriteLittleEndian(static_cast<std::uint64_t>(v), 8); }
  void WriteString(std::string_view s);

  [[nodiscard]] const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  [[nodiscard]] std::vector<std::uint8_t> TakeBytes() { return std::move(bytes_); }

 private:
  void WriteLittleEndian(std::uint64_t v, int count) {
    for (int i = 0; i < count; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  std::vector<std::uint8_t> bytes_;
};

}  // namespace hoard
