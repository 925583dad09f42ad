#pragma once
// Whole save files for the scripts: a text or bytes under a file name, each write followed
// by a backup copy (NAME + ".bac"), and a read that fails restored from that backup. Saves
// are raw: the bytes exactly as the scripts gave them, no header, no wrapping.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/pattern/Singleton.h"
#include "stage/stash/Stash.h"

namespace Framework::Storage {

class StorageManager : public Pattern::Singleton::SingletonBehaviorAutoGen<StorageManager> {
 public:
  static constexpr const char* kTypeName = "StorageManager";
  static void Reflect(Stage::TypeBuilder<StorageManager>& t) { t.Base<Stage::Behaviour>(); }
  static constexpr std::string_view BACKUP_SUFFIX = ".bac";

  // Where the saves go and the password that seals them (none: stored as they are).
  Stage::StashSettings stashSettings;

  // Writes the save, then its backup. Failures throw Stage::StashError.
  void Save(std::string_view content, std::string_view fileName);
  void SaveBytes(std::span<const std::uint8_t> content, std::string_view fileName);
  // The save; when it cannot be read, the backup's content (the backup becomes the save and
  // is copied afresh); none when neither reads.
  [[nodiscard]] std::optional<std::string> Load(std::string_view fileName);
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> LoadBytes(std::string_view fileName);
  // Copies the save to its backup now.
  void Backup(std::string_view fileName);
  // Removes the save and then its backup; either may be missing.
  void Delete(std::string_view fileName);

 protected:
  void OnInit() override;
  void OnRelease() override {}

 private:
  [[nodiscard]] Stage::Stash Store() const { return Stage::Stash(stashSettings); }
  // Moves the backup over the save and copies it afresh; false when there is none to restore.
  bool RestoreBackup(std::string_view fileName);
  template <class T, class Read>
  std::optional<T> LoadWith(std::string_view fileName, Read read);
};

}  // namespace Framework::Storage
