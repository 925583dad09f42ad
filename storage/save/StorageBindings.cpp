/*
 * Registers StorageManager and its save, load, backup and delete calls with the Lua binding layer.
 * Scripts get the shared object from Instance, and each method forwards to the C++ method of the
 * same name.
 */
#include "storage/save/StorageBindings.h"

#include <mutex>

#include "stage/lua/Binding.h"
#include "storage/save/StorageManager.h"

namespace Framework::Storage {

void BindStorageClasses() {
  static std::once_flag once;
  // Later calls do nothing and concurrent ones wait. If registration throws, the flag stays unset
  // and the next call tries again.
  std::call_once(once, [] {
    // Failures of the writes reach the script as Lua errors; a failed read is nil.
    Stage::Lua::Bind<StorageManager>()
        .Function("Instance", [] { return &StorageManager::Instance(); })
        .Method("Save", [](StorageManager& m, std::string content, std::string fileName) { m.Save(content, fileName); })
        .Method("Load", [](StorageManager& m, std::string fileName) { return m.Load(fileName); })
        .Method("SaveBytes", [](StorageManager& m, std::vector<std::uint8_t> content,
                                std::string fileName) { m.SaveBytes(content, fileName); })
        .Method("LoadBytes", [](StorageManager& m, std::string fileName) { return m.LoadBytes(fileName); })
        .Method("Backup", [](StorageManager& m, std::string fileName) { m.Backup(fileName); })
        .Method("Delete", [](StorageManager& m, std::string fileName) { m.Delete(fileName); });
  });
}

}  // namespace Framework::Storage
