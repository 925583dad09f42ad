#pragma once
// The loaded side of a store: makes engine objects from decoded entries on the main thread,
// keeps them so a second load returns the same object, picks the object a load asks for
// (a texture's sprite, an atlas's "file#sprite") and resolves asset paths met inside files.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "stage/assets/AssetDecode.h"
#include "stage/assets/AssetStore.h"
#include "stage/assets/AssetType.h"
#include "stage/scene/ObjectFile.h"

namespace Stage {

class AssetLibrary : public std::enable_shared_from_this<AssetLibrary> {
 public:
  // Finds an asset outside this store (another loaded bundle); returns an error text or "".
  using OutsideLookup =
      std::function<std::string(std::string_view path, const AssetType& type, std::shared_ptr<Object>& out)>;

  explicit AssetLibrary(std::shared_ptr<const AssetStore> store);

  // Null once closed.
  [[nodiscard]] const std::shared_ptr<const AssetStore>& store() const { return store_; }
  [[nodiscard]] bool isClosed() const { return !store_; }
  void SetOutsideLookup(OutsideLookup lookup) { outside_ = std::move(lookup); }

  // The asset `name` refers to (an entry name, a unique file name, "atlas.atlas.json#sprite"),
  // as `type`: decoded at once unless already loaded. Null with `error` set on failure.
  [[nodiscard]] std::shared_ptr<Object> Load(std::string_view name, const AssetType& type, std::string& error);
  // The asset when it is already loaded; null otherwise (`error` set only when it is loaded
  // but is not a `type`).
  [[nodiscard]] std::shared_ptr<Object> FindLoaded(std::string_view name, const AssetType& type, std::string& error);
  // The entry a name refers to and the sprite part after "#"; empty entry with `error` set when none.
  [[nodiscard]] std::string FindEntry(std::string_view name, std::string& sprite, std::string& error) const;
  // Finishes a load whose entry was decoded elsewhere (a worker).
  [[nodiscard]] std::shared_ptr<Object> Adopt(DecodedEntry decoded, std::string_view name, const AssetType& type,
                                              std::string& error);
  // Every asset of the store that is a `type`, sub-assets included (sprites of atlases and
  // textures); entries that fail to load are skipped and their errors joined into `errors`.
  [[nodiscard]] std::vector<std::shared_ptr<Object>> LoadAll(const AssetType& type, std::string& errors);

  // Options for template, scene and data files of this store: asset fields resolve here.
  [[nodiscard]] ObjectFileOptions FileOptions();
  [[nodiscard]] JsonReadOptions DataOptions();

  // Every object made so far, sub-assets included.
  [[nodiscard]] std::vector<std::shared_ptr<Object>> LoadedObjects() const;
  [[nodiscard]] std::size_t loadedCount() const { return loaded_.size(); }
  // Forgets every object and the store; loads fail from now on.
  void Close();

 private:
  struct Loaded {
    std::string entry;
    std::shared_ptr<Object> main;
    std::shared_ptr<Object> sprite;  // a texture's covering sprite, made on first request
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Table = std::unordered_map<std::string, std::shared_ptr<Loaded>, Hash, std::equal_to<>>;

  std::shared_ptr<Object> Select(Loaded& loaded, std::string_view sprite, const AssetType& type, std::string& error);
  std::shared_ptr<Loaded> Build(DecodedEntry&& decoded, std::string& error);
  std::shared_ptr<Object> Make(DecodedEntry&& decoded, std::string& error);
  std::string Resolve(std::string_view path, const AssetType& type, AssetValue& out);
  void Remember(std::string_view name, const std::shared_ptr<Loaded>& loaded);

  std::shared_ptr<const AssetStore> store_;
  OutsideLookup outside_;
  Table loaded_;                              // by entry name
  Table names_;                               // by every name a load used (entry names, file names): the quick path
  std::unordered_set<std::string> building_;  // entries being made, to stop files that refer to themselves
};

}  // namespace Stage
