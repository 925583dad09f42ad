#pragma once
// Plain asset files under a folder, loaded as bundles load them (development mode): same
// kinds, same objects for the same path, asset fields resolved in the same folder.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "stage/assets/AssetLibrary.h"
#include "stage/assets/FolderStore.h"

namespace Stage {

class AssetFolder {
 public:
  explicit AssetFolder(std::filesystem::path root)
      : root_(std::move(root)), library_(std::make_shared<AssetLibrary>(std::make_shared<FolderStore>(root_))) {}

  [[nodiscard]] const std::filesystem::path& root() const { return root_; }
  [[nodiscard]] bool Contains(std::string_view path) const { return library_->store()->Contains(path); }

  // Null with `error` set when the file is missing, outside the folder, damaged or not a `type`.
  [[nodiscard]] std::shared_ptr<Object> LoadAsset(std::string_view path, const AssetType& type, std::string& error) {
    return library_->Load(path, type, error);
  }
  template <class T>
  [[nodiscard]] std::shared_ptr<T> LoadAsset(std::string_view path, std::string& error) {
    return std::static_pointer_cast<T>(LoadAsset(path, AssetType::Of<T>(), error));
  }
  [[nodiscard]] const std::shared_ptr<AssetLibrary>& library() const { return library_; }

 private:
  std::filesystem::path root_;
  std::shared_ptr<AssetLibrary> library_;
};

}  // namespace Stage
