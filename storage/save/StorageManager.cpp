/*
 * Writes, reads and repairs whole save files, keeping a backup beside each. Text and byte saves
 * share one write path, and both loads share LoadWith, which tries the save, then restores the
 * backup and reads again. Every operation builds its Stash from stashSettings, which OnInit sets
 * to the defaults, so a changed setting applies from the next call.
 */
#include "storage/save/StorageManager.h"

#include "stage/log/Log.h"
#include "stage/stash/SaveName.h"

namespace Framework::Storage {
namespace {

std::string BackupOf(std::string_view fileName) {
  return std::string(fileName) + std::string(StorageManager::BACKUP_SUFFIX);
}

}  // namespace

void StorageManager::OnInit() {
  stashSettings = Stage::StashSettings::Defaults();
  Stage::Log::Info("Stash Init Success!");
}

void StorageManager::Save(std::string_view content, std::string_view fileName) {
  SaveBytes({reinterpret_cast<const std::uint8_t*>(content.data()), content.size()}, fileName);
}

// The backup is written from the same bytes as the save, and the folder flushed once for both.
void StorageManager::SaveBytes(std::span<const std::uint8_t> content, std::string_view fileName) {
  Store().WriteWithCopy(fileName, BackupOf(fileName), content);
}

void StorageManager::Backup(std::string_view fileName) { Store().Copy(fileName, BackupOf(fileName)); }

void StorageManager::Delete(std::string_view fileName) {
  const Stage::Stash store = Store();
  store.Remove(fileName);
  store.Remove(BackupOf(fileName));
}

bool StorageManager::RestoreBackup(std::string_view fileName) {
  const Stage::Stash store = Store();
  const std::string backup = BackupOf(fileName);
  // Checked before the move, so without a backup the damaged save stays untouched.
  if (!store.Exists(backup)) return false;
  // The move uses up the backup, so the copy makes a new one: "a.bac" replaces "a", then "a" is
  // copied to "a.bac".
  store.Move(backup, fileName);
  store.Copy(fileName, backup);
  return true;
}

template <class T, class Read>
std::optional<T> StorageManager::LoadWith(std::string_view fileName, Read read) {
  // A name that may not name a save is the caller's error, not a damaged save.
  if (const std::string why = Stage::WhyUnsafeSaveName(fileName); !why.empty()) {
    Stage::Log::Error("StorageManager: cannot load \"" + std::string(fileName) + "\": " + why);
    return std::nullopt;
  }
  const Stage::Stash store = Store();
  try {
    // This first failure is not logged, because the backup may still serve. Only StashError is
    // caught; other exceptions reach the caller.
    return read(store);
  } catch (const Stage::StashError&) {
  }
  try {
    // With no backup the result is none, without a log line.
    if (!RestoreBackup(fileName)) return std::nullopt;
    return read(store);
  } catch (const Stage::StashError& error) {
    Stage::Log::Error(std::string("StorageManager: ") + error.what());
    return std::nullopt;
  }
}

std::optional<std::string> StorageManager::Load(std::string_view fileName) {
  return LoadWith<std::string>(fileName, [fileName](const Stage::Stash& store) { return store.ReadText(fileName); });
}

std::optional<std::vector<std::uint8_t>> StorageManager::LoadBytes(std::string_view fileName) {
  return LoadWith<std::vector<std::uint8_t>>(
      fileName, [fileName](const Stage::Stash& store) { return store.ReadBytes(fileName); });
}

}  // namespace Framework::Storage
