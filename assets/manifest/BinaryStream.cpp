/*
 * Holds the reader's slow paths and the string writer. A failure moves the position to the end, so
 * later inline reads find nothing left, come back here and yield zero or an empty view. The error
 * text is set once, so it names the first failure.
 */
#include "assets/manifest/BinaryStream.h"

namespace hoard {

void BinaryReader::Fail(std::string what) {
  if (error_.empty()) error_ = std::move(what) + " at byte " + std::to_string(position_);
  position_ = bytes_.size();
}

bool BinaryReader::Take(std::size_t count, const char* what) {
  if (failed()) return false;
  if (remaining() < count) {
    Fail(std::string("cut short while reading ") + what);
    return false;
  }
  return true;
}

int BinaryReader::ShortRead(std::size_t count, const char* what) {
  (void)Take(count, what);
  return 0;
}

std::string_view BinaryReader::ReadLongView() {
  std::uint32_t length = 0;
  for (int group = 0;; ++group) {
    if (group == 5) {
      Fail("a string length longer than 5 bytes");
      return {};
    }
    const std::uint8_t b = ReadByte();
    if (failed()) return {};
    // The fifth group starts at bit 28, so only its low four bits fit in 32.
    if (group == 4 && (b & 0xF0) != 0) {
      Fail("a string length over 32 bits");
      return {};
    }
    length |= static_cast<std::uint32_t>(b & 0x7F) << (7 * group);
    if ((b & 0x80) == 0) break;
  }
  if (length > 0x7FFFFFFF) {
    Fail("a negative string length");
    return {};
  }
  if (!Take(length, "a string")) return {};
  const std::string_view s(reinterpret_cast<const char*>(bytes_.data() + position_), length);
  position_ += length;
  return s;
}

void BinaryWriter::WriteString(std::string_view s) {
  auto length = static_cast<std::uint32_t>(s.size());
  while (length >= 0x80) {
    // The cast keeps the low byte and bit 7 says more follows: 300 is written AC 02.
    bytes_.push_back(static_cast<std::uint8_t>(length | 0x80));
    length >>= 7;
  }
  bytes_.push_back(static_cast<std::uint8_t>(length));
  bytes_.insert(bytes_.end(), s.begin(), s.end());
}

}  // namespace hoard
