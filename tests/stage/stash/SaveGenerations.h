#pragma once
// The contents the save-loop helper writes: every generation has its own length and filler,
// so a save mixing two generations, or cut short, matches none.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace Testing {

inline constexpr const char* kRawSave = "slot.sav";
inline constexpr const char* kRawBackup = "slot.sav.bac";  // written with the raw save, after it
inline constexpr const char* kKeyValueSave = "progress";

inline std::string RawGeneration(std::int64_t generation) {
  const auto size = static_cast<std::size_t>(1000 + (generation * 7919) % 60000);
  return "generation " + std::to_string(generation) + "\n" +
         std::string(size, static_cast<char>('a' + generation % 26)) + "\nend " + std::to_string(generation) + "\n";
}

inline nlohmann::json KeyValueGeneration(std::int64_t generation) {
  return {{"generation", generation}, {"filler", std::string(static_cast<std::size_t>(500 + generation % 3000), 'z')}};
}

// The generation a raw save holds, or none when it is not exactly one generation's content.
inline std::optional<std::int64_t> RawGenerationOf(const std::string& content) {
  constexpr std::string_view prefix = "generation ";
  if (content.rfind(prefix, 0) != 0) return std::nullopt;
  std::int64_t generation = 0;
  try {
    generation = std::stoll(content.substr(prefix.size()));
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (generation < 0 || content != RawGeneration(generation)) return std::nullopt;
  return generation;
}

inline std::optional<std::int64_t> KeyValueGenerationOf(const nlohmann::json& value) {
  if (!value.is_object() || !value.contains("generation") || !value["generation"].is_number_integer())
    return std::nullopt;
  const auto generation = value["generation"].get<std::int64_t>();
  if (generation < 0 || value != KeyValueGeneration(generation)) return std::nullopt;
  return generation;
}

}  // namespace Testing
