// CRC-32 and MD5 with their text forms, number parsing, and the batch's display texts.
#include <gtest/gtest.h>
#include <zlib.h>

#include <sstream>

#include "assets/download/CRC32.h"
#include "assets/download/Downloader.h"
#include "assets/download/StringExtension.h"
#include "assets/download/Utility.h"

using namespace hoard;

namespace {

// The span only views the characters, so the string behind it must outlive every use of the
// result.
std::span<const std::uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The register of the bit-by-bit definition, for any polynomial.
std::uint32_t BitwiseCrc(std::uint32_t polynomial, std::uint32_t seed, std::string_view data) {
  std::uint32_t crc = seed;
  for (const char c : data) {
    crc ^= static_cast<std::uint8_t>(c);
    // Bits leave at the low end, so the polynomial has to be given in reflected form; it is mixed
    // in only when the bit shifted out is 1.
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ polynomial : crc >> 1;
  }
  return ~crc;
}

TEST(Crc32Test, TextFormsOfKnownInputs) {
  EXPECT_EQ(Utility::GetCRC32Hash(std::string_view("abc")), "352441c2");
  // With no data the seed 0xFFFFFFFF is only inverted, giving 0, which the text form pads to eight
  // digits.
  EXPECT_EQ(Utility::GetCRC32Hash(std::string_view("")), "00000000");
  EXPECT_EQ(Utility::GetCRC32Hash(std::string_view("123456789")), "cbf43926");
  EXPECT_EQ(Utility::GetCrc(Bytes("abc")), 0x352441c2u);
  std::istringstream stream("abc");
  EXPECT_EQ(Utility::GetCRC32Hash(stream), "352441c2");
  EXPECT_EQ(Utility::CrcText(0x0000abcd), "0000abcd") << "leading zeros kept";
}

TEST(Crc32Test, AgreesWithZlibAndTheBitwiseDefinitionAcrossBlocks) {
  std::string data(100003, '\0');
  // The shifted term changes every 128 bytes, so the data does not simply repeat with the period
  // of 256 that i * 131 has in one byte.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 131) ^ (i >> 7));
  const auto zlib = static_cast<std::uint32_t>(crc32_z(0, Bytes(data).data(), data.size()));
  EXPECT_EQ(CRC32::Compute(Bytes(data)), zlib);
  EXPECT_EQ(CRC32::Compute(CRC32::DefaultPolynomial, CRC32::DefaultSeed, Bytes(data)), zlib);

  CRC32 hash;
  hash.Initialize();
  // Twelve pieces of 7919 bytes leave 4975 for the thirteenth, where substr shortens the last
  // piece. The register must carry over from piece to piece for the result to match the whole.
  for (std::size_t at = 0; at < data.size(); at += 7919) hash.HashCore(Bytes(std::string_view(data).substr(at, 7919)));
  const auto final = hash.HashFinal();
  EXPECT_EQ(Utility::ToHexText(final), Utility::CrcText(zlib));

  constexpr std::uint32_t kCastagnoli = 0x82F63B78u;  // another reflected polynomial
  for (const std::uint32_t seed : {0xFFFFFFFFu, 0x12345678u}) {
    EXPECT_EQ(CRC32::Compute(kCastagnoli, seed, Bytes(data)), BitwiseCrc(kCastagnoli, seed, data));
    // This overload takes a seed but no polynomial, so it is held against the default polynomial.
    EXPECT_EQ(CRC32::Compute(seed, Bytes(data)), BitwiseCrc(CRC32::DefaultPolynomial, seed, data));
    CRC32 custom(kCastagnoli, seed);
    EXPECT_EQ(Utility::ToHexText(custom.ComputeHash(Bytes(data))),
              Utility::CrcText(BitwiseCrc(kCastagnoli, seed, data)));
  }
  EXPECT_EQ(CRC32::DefaultTable()[1], 0x77073096u);
  EXPECT_EQ(CRC32::DefaultTable()[255], 0x2D02EF8Du);
}

TEST(Md5Test, LowercaseDigitsAndCaseInsensitiveChecks) {
  EXPECT_EQ(Utility::GetMD5Hash(std::string_view("abc")), "9098b617171e5464c43a69093fed6963");
  std::istringstream stream(std::string(3000000, 'z'));
  std::istringstream same(std::string(3000000, 'z'));
  // Three million bytes read through a stream must give the same digest as the same bytes hashed
  // in one call.
  EXPECT_EQ(Utility::GetMD5Hash(stream), Utility::GetMD5Hash(std::string_view(std::string(3000000, 'z'))));
  EXPECT_TRUE(Utility::VerifyMd5Hash("900150983CD24FB0D6963F7D28E17F72", "9098b617171e5464c43a69093fed6963"));
  EXPECT_TRUE(Utility::VerifyCrc32Hash("352441C2", "352441c2"));
  EXPECT_FALSE(Utility::VerifyCrc32Hash("352441c2", "352441c3"));
  // A matching beginning is not enough: seven digits never equal eight.
  EXPECT_FALSE(Utility::VerifyCrc32Hash("352441c2", "352441c"));
}

TEST(StringExtensionTest, ParsedNumberOrZero) {
  struct Case {
    const char* text;
    std::int32_t i;
    std::uint32_t u;
    std::int64_t l;
  };
  // Spaces around the number and one sign are accepted, but the whole text must be an integer that
  // fits the type. Out of range gives 0 rather than a wrapped or clamped value: 4294967295 is 0 as
  // int32, and -7 is 0 as unsigned.
  const Case cases[] = {
      {"42", 42, 42, 42},
      {" -7 ", -7, 0, -7},
      {"+15", 15, 15, 15},
      {"4294967295", 0, 4294967295u, 4294967295},
      {"9223372036854775807", 0, 0, INT64_MAX},
      {"12abc", 0, 0, 0},
      {"", 0, 0, 0},
      {"+-1", 0, 0, 0},
      {"1.5", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StringExtension::IntValue(c.text), c.i);
    EXPECT_EQ(StringExtension::UIntValue(c.text), c.u);
    EXPECT_EQ(StringExtension::Int64Value(c.text), c.l);
  }
}

TEST(DisplayTextTest, SizesAndSpeeds) {
  // Sizes drop the fraction of a kilobyte, so 1536 shows 1.00KB, but keep that of a megabyte:
  // 1572864 shows 1.50MB. Megabytes are the largest unit, hence 5120.00MB.
  const std::pair<std::int64_t, const char*> sizes[] = {
      {512, "512.00B"},       {0, "0.00B"},        {1024, "1.00KB"},    {1536, "1.00KB"},
      {1048575, "1023.00KB"}, {1048576, "1.00MB"}, {1572864, "1.50MB"}, {5368709120, "5120.00MB"}};
  for (const auto& [n, text] : sizes) EXPECT_EQ(Downloader::GetDisplaySize(n), text) << n;
  // Speeds keep the fraction in kilobytes too: 1536 shows 1.50KB/s where the same size shows
  // 1.00KB.
  const std::pair<float, const char*> speeds[] = {
      {1024, "1.00KB/s"}, {1536, "1.50KB/s"}, {100.5f, "100.50B/s"}, {1048576, "1.00MB/s"}, {3145728, "3.00MB/s"}};
  for (const auto& [s, text] : speeds) EXPECT_EQ(Downloader::GetDisplaySpeed(s), text) << s;
}

}  // namespace
