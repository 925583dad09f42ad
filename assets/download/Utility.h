#pragma once
// Checksums as text: CRC-32 and MD5, two lowercase hexadecimal digits per byte, most
// significant byte first ("abc" → 352441c2), and their case-insensitive comparison.
#include <cstdint>
#include <istream>
#include <span>
#include <string>
#include <string_view>

namespace hoard {

class Utility {
 public:
  // Reads the stream to its end.
  [[nodiscard]] static std::string GetCRC32Hash(std::istream& stream);
  [[nodiscard]] static std::string GetCRC32Hash(std::span<const std::uint8_t> bytes);
  // Of the text's UTF-8 bytes.
  [[nodiscard]] static std::string GetCRC32Hash(std::string_view text);
  [[nodiscard]] static std::uint32_t GetCrc(std::span<const std::uint8_t> bytes);
  // The CRC-32 text of a whole file; empty when it cannot be read.
  [[nodiscard]] static std::string GetFileCRC32Hash(const std::string& path);

  [[nodiscard]] static std::string GetMD5Hash(std::istream& stream);
  [[nodiscard]] static std::string GetMD5Hash(std::string_view text);

  [[nodiscard]] static bool VerifyCrc32Hash(std::string_view a, std::string_view b);
  [[nodiscard]] static bool VerifyMd5Hash(std::string_view a, std::string_view b);

  // Two lowercase hexadecimal digits per byte.
  [[nodiscard]] static std::string ToHexText(std::span<const std::uint8_t> bytes);
  // The text form of a CRC value: 8 lowercase digits.
  [[nodiscard]] static std::string CrcText(std::uint32_t crc);
  // 8 hexadecimal digits of either case: the form every expected CRC takes.
  [[nodiscard]] static bool IsCrcText(std::string_view text);
};

}  // namespace hoard
