/*
 * Computes MD5 digests and Base64 with OpenSSL and gives typed access to nlohmann JSON objects.
 * Both GetMD5 forms and GetFileMd5 feed a DigestContext of their own. The typed getters look a
 * field up through Field and check its kind before reading it, so a mismatch yields the caller's
 * default. The setters go through Set. No state is kept between calls.
 */
#include "storage/files/FuncUtility.h"

#include <openssl/evp.h>

#include <array>
#include <filesystem>
#include <limits>
#include <memory>

#include "storage/files/FileStream.h"
#include "util/format/Format.h"

namespace Framework::Utility {
namespace {

// One MD5 run: construct, call Update any number of times, then HexDigest once, because finalising
// ends the run and the context is not initialised again. The unique_ptr frees the context, also
// when the constructor throws.
struct DigestContext {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context{EVP_MD_CTX_new(), &EVP_MD_CTX_free};
  DigestContext() {
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1)
      throw std::runtime_error("MD5 unavailable");
  }
  void Update(std::span<const std::uint8_t> bytes) { EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()); }
  std::string HexDigest() {
    std::array<std::uint8_t, EVP_MAX_MD_SIZE> digest{};
    unsigned size = 0;
    EVP_DigestFinal_ex(context.get(), digest.data(), &size);
    std::string text;
    text.reserve(size * 2);
    // Each byte gives two digits, so 0x0a adds "0a" and the 16 bytes of an MD5 make 32 characters.
    for (unsigned i = 0; i < size; ++i) FormatValueTo(text, digest[i], "x2");
    return text;
  }
};

std::span<const std::uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The pointer leads into `data`, so it must not outlive a change to it. A field holding JSON null
// still gives a non-null pointer, so HasField reports it as present.
const FuncUtility::Json* Field(const FuncUtility::Json& data, std::string_view key) {
  if (!data.is_object()) return nullptr;
  const auto it = data.find(key);
  return it == data.end() ? nullptr : &*it;
}

template <class T>
void Set(FuncUtility::Json& data, std::string_view key, T&& value) {
  // Only null turns into an object. On an array, string or number, operator[] with a text key
  // throws the library's type_error.
  if (data.is_null()) data = FuncUtility::Json::object();
  data[std::string(key)] = std::forward<T>(value);
}

}  // namespace

std::string FuncUtility::GetMD5(std::string_view str) { return GetMD5(BytesOf(str)); }

std::string FuncUtility::GetMD5(std::span<const std::uint8_t> bytes) {
  DigestContext digest;
  digest.Update(bytes);
  return digest.HexDigest();
}

std::string FuncUtility::GetFileMd5(std::string_view path) {
  const auto stream = FileStream::OpenRead(std::filesystem::path(std::string(path)));
  DigestContext digest;
  // Reading in 64 KiB pieces keeps memory use flat for large files. A read may fill only part of
  // the chunk, so just its first n bytes are hashed; 0 means the end.
  std::array<std::uint8_t, 64 * 1024> chunk{};
  while (const auto n = stream->Read(chunk)) digest.Update(std::span(chunk).first(n));
  return digest.HexDigest();
}

std::int64_t FuncUtility::GetFileLength(std::string_view path) {
  std::error_code error;
  // The error_code overload reports failure without throwing. Any error gives 0, so a missing file
  // and an empty one look alike here.
  const auto size = std::filesystem::file_size(std::filesystem::path(std::string(path)), error);
  return error ? 0 : static_cast<std::int64_t>(size);
}

std::string FuncUtility::GetBase64(std::string_view str) {
  // Every started group of 3 bytes takes 4 characters: 1 byte gives 4, 3 give 4, 4 give 8.
  // EVP_EncodeBlock also writes a closing zero, which lands on the string's own terminator.
  std::string text(4 * ((str.size() + 2) / 3), '\0');
  // EVP_EncodeBlock takes and returns int. With half of its range as input, the result, a third
  // longer, still fits.
  if (str.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 2)) {
    throw std::length_error("GetBase64: text too long");
  }
  const int written =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), BytesOf(str).data(), static_cast<int>(str.size()));
  text.resize(static_cast<std::size_t>(written));
  return text;
}

std::string FuncUtility::GetJsonString(const Json& data, std::string_view key, std::string_view defaultValue) {
  const Json* field = Field(data, key);
  return field != nullptr && field->is_string() ? field->get<std::string>() : std::string(defaultValue);
}

void FuncUtility::SetJsonString(Json& data, std::string_view key, std::string_view value) {
  Set(data, key, std::string(value));
}

int FuncUtility::GetJsonInt(const Json& data, std::string_view key, int defaultValue) {
  const Json* field = Field(data, key);
  if (field == nullptr || !field->is_number_integer()) return defaultValue;
  const auto value = field->get<std::int64_t>();
  // Unsigned values are compared as unsigned, since the signed copy may have wrapped:
  // 18446744073709551615 would become -1 and pass the range test.
  const bool fits = field->is_number_unsigned()
                        ? field->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                        : value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
  return fits ? static_cast<int>(value) : defaultValue;
}

void FuncUtility::SetJsonInt(Json& data, std::string_view key, int value) { Set(data, key, value); }

bool FuncUtility::GetJsonBool(const Json& data, std::string_view key, bool defaultValue) {
  const Json* field = Field(data, key);
  return field != nullptr && field->is_boolean() ? field->get<bool>() : defaultValue;
}

void FuncUtility::SetJsonBool(Json& data, std::string_view key, bool value) { Set(data, key, value); }

std::int64_t FuncUtility::GetJsonLong(const Json& data, std::string_view key, std::int64_t defaultValue) {
  const Json* field = Field(data, key);
  if (field == nullptr || !field->is_number_integer()) return defaultValue;
  // Values above the signed maximum, from 9223372036854775808 on, would turn negative, so they
  // read as the default.
  if (field->is_number_unsigned() &&
      field->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return defaultValue;
  }
  return field->get<std::int64_t>();
}

double FuncUtility::GetJsonDouble(const Json& data, std::string_view key, double defaultValue) {
  const Json* field = Field(data, key);
  return field != nullptr && field->is_number() ? field->get<double>() : defaultValue;
}

float FuncUtility::GetJsonFloat(const Json& data, std::string_view key, float defaultValue) {
  return static_cast<float>(GetJsonDouble(data, key, static_cast<double>(defaultValue)));
}

void FuncUtility::SetJsonFloat(Json& data, std::string_view key, float value) {
  // Widening is exact, so GetJsonFloat returns the same float, though the JSON text shows the
  // longer value: 0.1f is written as 0.10000000149011612.
  Set(data, key, static_cast<double>(value));
}

bool FuncUtility::HasField(const Json& data, std::string_view key) { return Field(data, key) != nullptr; }

void FuncUtility::AddField(Json& data, std::string_view key, Json val) { Set(data, key, std::move(val)); }

void FuncUtility::RemoveField(Json& data, std::string_view key) {
  if (data.is_object()) data.erase(std::string(key));
}

std::optional<std::string> FuncUtility::GetJsonStrField(const Json& data, std::string_view field) {
  const Json* value = Field(data, field);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::string FuncUtility::ToFormatJson(const Json& data) {
  // Indents by 4 spaces and leaves non-ASCII characters unescaped. Invalid UTF-8 becomes U+FFFD,
  // where the default handler would throw.
  return data.dump(4, ' ', false, Json::error_handler_t::replace);
}

}  // namespace Framework::Utility
