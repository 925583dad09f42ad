/*
 * Puts an Object face on an AssetLibrary that reads from a zip store. Loading opens the store
 * first and wraps it only if that worked; lookups and loads then go through the library, whose
 * closed state is also the bundle's unloaded state.
 */
#include "stage/assets/Bundle.h"

#include "stage/core/Destroy.h"
#include "stage/log/Log.h"

namespace Stage {

// The base class is initialised first, so the archive name is read before the store pointer is
// moved into the library. The store must not be null.
Bundle::Bundle(std::shared_ptr<const ZipStore> store)
    : Object(store->archiveName()), library_(std::make_shared<AssetLibrary>(std::move(store))) {}

Bundle::~Bundle() = default;

Result<std::shared_ptr<Bundle>> Bundle::LoadFromFile(const std::filesystem::path& file, const ArchiveLimits& limits) {
  auto store = ZipStore::Open(file, limits);
  if (!store) return store.failure();
  return std::make_shared<Bundle>(std::move(*store));
}

Result<std::shared_ptr<Bundle>> Bundle::LoadFromMemory(std::vector<std::uint8_t> bytes, std::string name,
                                                       const ArchiveLimits& limits) {
  auto store = ZipStore::OpenMemory(std::move(bytes), std::move(name), limits);
  if (!store) return store.failure();
  return std::make_shared<Bundle>(std::move(*store));
}

// True when FindEntry resolves the name; the sprite part and the reason for a miss are thrown
// away.
bool Bundle::Contains(std::string_view name) const {
  std::string sprite, ignored;
  return !library_->FindEntry(name, sprite, ignored).empty();
}

std::vector<std::string> Bundle::GetAllAssetNames() const {
  return library_->store() ? library_->store()->Names() : std::vector<std::string>{};
}

std::shared_ptr<Object> Bundle::LoadAsset(std::string_view name, const AssetType& type, std::string& error) {
  if (library_->isClosed()) {
    error = "bundle \"" + this->name() + "\" is unloaded";
    return nullptr;
  }
  return library_->Load(name, type, error);
}

std::vector<std::shared_ptr<Object>> Bundle::LoadAllAssets(const AssetType& type) {
  std::string errors;
  auto assets = library_->LoadAll(type, errors);
  if (!errors.empty()) Log::Error("LoadAllAssets of bundle \"" + name() + "\": " + errors);
  return assets;
}

// A second call returns early because the library is closed. Loaded objects are destroyed before
// the library closes, and the bundle itself goes last.
void Bundle::Unload(bool unloadAllLoadedObjects) {
  if (library_->isClosed()) return;
  if (unloadAllLoadedObjects)
    for (const auto& object : library_->LoadedObjects()) DestroyImmediate(*object);
  library_->Close();
  DestroyImmediate(*this);
}

}  // namespace Stage
