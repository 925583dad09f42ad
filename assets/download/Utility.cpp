/*
 * Computes CRC-32 and MD5 values of streams, files and memory, and turns them into lower-case hex
 * text. Streams are read in chunks, so a file's size does not decide the memory used. Both CRC
 * routes write the most significant byte first, so the same content gives the same text, and the
 * comparisons ignore case.
 */
#include "assets/download/Utility.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <vector>

#include "assets/download/CRC32.h"

namespace hoard {
namespace {

constexpr std::size_t kReadChunk = 1 << 20;

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    // tolower is undefined for negative values other than EOF, which a plain char above 127 may
    // be, hence the casts.
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// The span only points into the text, which must outlive it.
std::span<const std::uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct DigestFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

}  // namespace

std::string Utility::GetCRC32Hash(std::istream& stream) {
  CRC32 crc;
  std::vector<std::uint8_t> buffer(kReadChunk);
  while (stream) {
    stream.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
    // The last read usually comes up short and marks the stream as failed, yet its bytes still
    // count; gcount tells how many to hash before the loop ends.
    const auto got = static_cast<std::size_t>(stream.gcount());
    if (got == 0) break;
    crc.HashCore({buffer.data(), got});
  }
  return ToHexText(crc.HashFinal());
}

std::string Utility::GetCRC32Hash(std::span<const std::uint8_t> bytes) { return CrcText(GetCrc(bytes)); }

std::string Utility::GetCRC32Hash(std::string_view text) { return GetCRC32Hash(BytesOf(text)); }

std::uint32_t Utility::GetCrc(std::span<const std::uint8_t> bytes) { return CRC32::Compute(bytes); }

std::string Utility::GetFileCRC32Hash(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty text, which matches no eight-digit CRC.
  if (!in) return {};
  return GetCRC32Hash(in);
}

std::string Utility::GetMD5Hash(std::istream& stream) {
  std::unique_ptr<EVP_MD_CTX, DigestFree> context(EVP_MD_CTX_new());
  EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr);
  std::vector<char> buffer(kReadChunk);
  while (stream) {
    stream.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = static_cast<std::size_t>(stream.gcount());
    if (got == 0) break;
    EVP_DigestUpdate(context.get(), buffer.data(), got);
  }
  // The buffer fits the longest digest OpenSSL has; length reports the 16 bytes MD5 fills, which
  // become 32 digits.
  std::uint8_t digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(context.get(), digest, &length);
  return ToHexText({digest, length});
}

std::string Utility::GetMD5Hash(std::string_view text) {
  std::uint8_t digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
  return ToHexText({digest, length});
}

bool Utility::VerifyCrc32Hash(std::string_view a, std::string_view b) { return EqualsIgnoringCase(a, b); }
bool Utility::VerifyMd5Hash(std::string_view a, std::string_view b) { return EqualsIgnoringCase(a, b); }

std::string Utility::ToHexText(std::span<const std::uint8_t> bytes) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::uint8_t b : bytes) {
    // High four bits first: 0x3F becomes "3f".
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

// Leading zeros are kept, so the text has eight digits in every case: 0x000A1B2C gives "000a1b2c".
std::string Utility::CrcText(std::uint32_t crc) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(crc >> 24), static_cast<std::uint8_t>(crc >> 16),
                                 static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc)};
  return ToHexText(bytes);
}

// Accepts either case but no prefix, dot or path separator, so a text that passes can serve as a
// plain file name.
bool Utility::IsCrcText(std::string_view text) {
  return text.size() == 8 &&
         std::ranges::all_of(text, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

}  // namespace hoard
