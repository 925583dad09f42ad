#pragma once
// Little-endian binary reading and writing with length-prefixed UTF-8 strings (the length
// in 7-bit groups, lowest first). The reader never reads past its bytes: the first short
// read or malformed length sets an error and every later read returns zero values.
#include <bit>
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

  // The readers run once per field of hundreds of thousands of records: the common case,
  // enough bytes left, is inline; the rest is out of line.
  std::uint8_t ReadByte() {
    if (remaining() < 1) [[unlikely]]
      return static_cast<std::uint8_t>(ShortRead(1, "a byte"));
    return bytes_[position_++];
  }
  std::int32_t ReadInt32() {
    if (remaining() < 4) [[unlikely]]
      return static_cast<std::int32_t>(ShortRead(4, "a 32-bit integer"));
    return static_cast<std::int32_t>(Little<std::uint32_t>());
  }
  std::int64_t ReadInt64() {
    if (remaining() < 8) [[unlikely]]
      return static_cast<std::int64_t>(ShortRead(8, "a 64-bit integer"));
    return static_cast<std::int64_t>(Little<std::uint64_t>());
  }
  std::string ReadString() { return std::string(ReadView()); }
  // The string's bytes where they lie: valid as long as the bytes being read.
  std::string_view ReadView() {
    // A length in one group and the text after it, all there.
    if (remaining() >= 1 && bytes_[position_] < 0x80 && remaining() - 1 >= bytes_[position_]) [[likely]] {
      const std::size_t length = bytes_[position_];
      const std::string_view s(reinterpret_cast<const char*>(bytes_.data() + position_ + 1), length);
      position_ += 1 + length;
      return s;
    }
    return ReadLongView();
  }

  [[nodiscard]] bool failed() const { return !error_.empty(); }
  [[nodiscard]] const std::string& error() const { return error_; }
  [[nodiscard]] std::size_t remaining() const { return bytes_.size() - position_; }
  [[nodiscard]] std::size_t position() const { return position_; }
  // Marks the stream failed (counts that cannot fit, negative counts…); the first error stays.
  void Fail(std::string what);

 private:
  template <class T>
  T Little() {
    T v = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&v, bytes_.data() + position_, sizeof v);
    } else {
      for (std::size_t i = 0; i < sizeof v; ++i) v |= static_cast<T>(static_cast<T>(bytes_[position_ + i]) << (8 * i));
    }
    position_ += sizeof v;
    return v;
  }
  // Fails the stream (unless it failed before) and answers zero.
  int ShortRead(std::size_t count, const char* what);
  bool Take(std::size_t count, const char* what);
  std::string_view ReadLongView();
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
