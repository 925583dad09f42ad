/*
 * Decodes and encodes the manifest's basic values over a byte buffer. The reader methods have Take
 * check that enough bytes are left before they touch the buffer, and Fail moves the position to
 * the end, so after one failure the later reads fail too. A caller can therefore read a run of
 * fields and check failed() once afterwards.
 */
#include "assets/manifest/BinaryStream.h"

namespace hoard {

void BinaryReader::Fail(std::string what) {
  // The position goes into the message before it jumps to the end, so the text gives the offset
  // reached.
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

std::uint8_t BinaryReader::ReadByte() {
  if (!Take(1, "a byte")) return 0;
  return bytes_[position_++];
}

std::int32_t BinaryReader::ReadInt32() {
  if (!Take(4, "a 32-bit integer")) return 0;
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes_[position_++]) << (8 * i);
  return static_cast<std::int32_t>(v);
}

std::int64_t BinaryReader::ReadInt64() {
  if (!Take(8, "a 64-bit integer")) return 0;
  std::uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(bytes_[position_++]) << (8 * i);
  return static_cast<std::int64_t>(v);
}

std::string BinaryReader::ReadString() {
  std::uint32_t length = 0;
  for (int group = 0;; ++group) {
    if (group == 5) {
      Fail("a string length longer than 5 bytes");
      return {};
    }
    const std::uint8_t b = ReadByte();
    if (failed()) return {};
    // Four groups give 28 bits, so the fifth byte may add only 4 more; the mask also refuses a
    // continuation bit there.
    if (group == 4 && (b & 0xF0) != 0) {
      Fail("a string length over 32 bits");
      return {};
    }
    // Bytes AC 02 give 0x2C | (2 << 7) = 300.
    length |= static_cast<std::uint32_t>(b & 0x7F) << (7 * group);
    if ((b & 0x80) == 0) break;
  }
  if (length > 0x7FFFFFFF) {
    Fail("a negative string length");
    return {};
  }
  // Checked before the string is built, so a corrupt length allocates nothing.
  if (!Take(length, "a string")) return {};
  std::string s(reinterpret_cast<const char*>(bytes_.data() + position_), length);
  position_ += length;
  return s;
}

void BinaryWriter::WriteString(std::string_view s) {
  auto length = static_cast<std::uint32_t>(s.size());
  while (length >= 0x80) {
    bytes_.push_back(static_cast<std::uint8_t>(length | 0x80));
    length >>= 7;
  }
  bytes_.push_back(static_cast<std::uint8_t>(length));
  bytes_.insert(bytes_.end(), s.begin(), s.end());
}

}  // namespace hoard
