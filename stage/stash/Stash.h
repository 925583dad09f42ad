#pragma once
// The save store: raw saves (bytes or text exactly as given) and key-value saves (one JSON
// document per key, readable on disk), each a file in the save folder, named by a path
// relative to it. Every write reaches the disk whole or not at all, so a crash leaves the
// old save or the new one. With a password, saves are sealed (authenticated encryption): a
// wrong password or a changed byte is an error, never garbage.
//
// Failures throw StashError naming the file and the cause; a name that would leave the
// save folder ("..", an absolute path, an empty name) is refused the same way.
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "stage/stash/StashError.h"

namespace Stage {

struct StashSettings {
  // Where the saves live; made on the first write.
  std::filesystem::path folder;
  // Empty: saves are stored as they are. Otherwise every save is sealed with it.
  std::string password;

  static constexpr std::string_view FOLDER_NAME = "saves";
  // FOLDER_NAME in the writable data folder, no password.
  [[nodiscard]] static StashSettings Defaults();
};

class Stash {
 public:
  explicit Stash(StashSettings settings = StashSettings::Defaults());

  void WriteBytes(std::string_view name, std::span<const std::uint8_t> bytes) const;
  // The same stored bytes under both names, `name` first, each replaced atomically; the
  // folder is flushed once for both. After a crash each holds its old bytes or the new ones.
  void WriteWithCopy(std::string_view name, std::string_view copy, std::span<const std::uint8_t> bytes) const;
  void WriteText(std::string_view name, std::string_view text) const;
  [[nodiscard]] std::vector<std::uint8_t> ReadBytes(std::string_view name) const;
  [[nodiscard]] std::string ReadText(std::string_view name) const;

  // The value as a JSON document in the file `key`.
  void Put(std::string_view key, const nlohmann::json& value) const;
  // Throws StashError also when the file does not hold JSON.
  [[nodiscard]] nlohmann::json Get(std::string_view key) const;

  // Whether a save of that name exists (a regular file; links are not followed).
  [[nodiscard]] bool Exists(std::string_view name) const;
  // The stored bytes of `from` become those of `to`, replaced atomically; a sealed save stays sealed.
  void Copy(std::string_view from, std::string_view to) const;
  // Renames `from` over `to` in one step.
  void Move(std::string_view from, std::string_view to) const;
  // Removes the save; false when there was none.
  bool Remove(std::string_view name) const;

  // The file of a save; throws StashError for an unsafe name.
  [[nodiscard]] std::filesystem::path PathOf(std::string_view name) const;
  [[nodiscard]] const StashSettings& settings() const { return settings_; }

 private:
  [[nodiscard]] std::filesystem::path PathForWriting(std::string_view name) const;
  [[nodiscard]] std::vector<std::uint8_t> ReadStored(const std::filesystem::path& path) const;

  StashSettings settings_;
};

}  // namespace Stage
