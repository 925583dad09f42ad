#pragma once
// Digests, Base64 and typed access to JSON nodes.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Framework::Utility {

class FuncUtility {
 public:
  using Json = nlohmann::json;

  // MD5 as 32 lower-case hexadecimal digits.
  [[nodiscard]] static std::string GetMD5(std::string_view str);
  [[nodiscard]] static std::string GetMD5(std::span<const std::uint8_t> bytes);
  // Throws FileError when the file cannot be read.
  [[nodiscard]] static std::string GetFileMd5(std::string_view path);
  // 0 when the file does not exist.
  [[nodiscard]] static std::int64_t GetFileLength(std::string_view path);
  // Standard Base64 (with padding, no line breaks) of the UTF-8 bytes.
  [[nodiscard]] static std::string GetBase64(std::string_view str);

  // Field accessors of a JSON object. A missing field, or one of another kind, reads as the
  // default; setters make `data` an object when it is null.
  [[nodiscard]] static std::string GetJsonString(const Json& data, std::string_view key,
                                                 std::string_view defaultValue = {});
  static void SetJsonString(Json& data, std::string_view key, std::string_view value);
  [[nodiscard]] static int GetJsonInt(const Json& data, std::string_view key, int defaultValue = 0);
  static void SetJsonInt(Json& data, std::string_view key, int value);
  [[nodiscard]] static bool GetJsonBool(const Json& data, std::string_view key, bool defaultValue = false);
  static void SetJsonBool(Json& data, std::string_view key, bool value);
  [[nodiscard]] static std::int64_t GetJsonLong(const Json& data, std::string_view key, std::int64_t defaultValue = 0);
  // Integer fields read as their double value.
  [[nodiscard]] static double GetJsonDouble(const Json& data, std::string_view key, double defaultValue = 0.0);
  [[nodiscard]] static float GetJsonFloat(const Json& data, std::string_view key, float defaultValue = 0.0f);
  // Stored as a double.
  static void SetJsonFloat(Json& data, std::string_view key, float value);
  [[nodiscard]] static bool HasField(const Json& data, std::string_view key);
  static void AddField(Json& data, std::string_view key, Json val);
  static void RemoveField(Json& data, std::string_view key);
  // The field's string; none when the field is absent or not a string.
  [[nodiscard]] static std::optional<std::string> GetJsonStrField(const Json& data, std::string_view field);
  // Indented JSON text; bytes that are not UTF-8 are replaced instead of failing.
  [[nodiscard]] static std::string ToFormatJson(const Json& data);
};

}  // namespace Framework::Utility
