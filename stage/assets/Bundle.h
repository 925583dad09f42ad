#pragma once
// A bundle: a zip archive of asset files, each entry named by its asset path in the content
// tree ("Assets/Res/0_basic/a.png"). Assets load by that path or by a file name only one
// entry has ("a.png"); a second load returns the same object.
//
// Unload(true) destroys every object loaded from the bundle (handles to them read null);
// Unload(false) only closes the bundle, and what was loaded stays usable.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "stage/assets/AssetLibrary.h"
#include "stage/assets/ZipStore.h"
#include "stage/object/Object.h"

namespace Stage {

class Bundle final : public Object {
 public:
  static constexpr const char* kTypeName = "Bundle";

  explicit Bundle(std::shared_ptr<const ZipStore> store);
  ~Bundle() override;

  // Fails when the file is missing, damaged, lists a refused entry name or unpacks too far.
  [[nodiscard]] static Result<std::shared_ptr<Bundle>> LoadFromFile(const std::filesystem::path& file,
                                                                    const ArchiveLimits& limits = {});
  [[nodiscard]] static Result<std::shared_ptr<Bundle>> LoadFromMemory(std::vector<std::uint8_t> bytes, std::string name,
                                                                      const ArchiveLimits& limits = {});

  [[nodiscard]] bool Contains(std::string_view name) const;
  [[nodiscard]] std::vector<std::string> GetAllAssetNames() const;

  // Null with `error` set when the entry is missing, damaged or not a `type`.
  [[nodiscard]] std::shared_ptr<Object> LoadAsset(std::string_view name, const AssetType& type, std::string& error);
  template <class T>
  [[nodiscard]] std::shared_ptr<T> LoadAsset(std::string_view name, std::string& error) {
    return std::static_pointer_cast<T>(LoadAsset(name, AssetType::Of<T>(), error));
  }
  // Every asset that is a `type`; failures are logged and skipped.
  [[nodiscard]] std::vector<std::shared_ptr<Object>> LoadAllAssets(const AssetType& type = AssetType::Any());

  void Unload(bool unloadAllLoadedObjects);
  [[nodiscard]] bool isUnloaded() const { return library_->isClosed(); }

  // The loaded side, shared with asynchronous loads.
  [[nodiscard]] const std::shared_ptr<AssetLibrary>& library() const { return library_; }

 private:
  std::shared_ptr<AssetLibrary> library_;
};

}  // namespace Stage
