#pragma once
// Asset files straight from a folder (development mode): names are paths under the root, and
// nothing outside the root is ever opened, links included.
#include <filesystem>
#include <string>

#include "stage/assets/AssetStore.h"

namespace Stage {

class FolderStore final : public AssetStore {
 public:
  explicit FolderStore(std::filesystem::path root);

  [[nodiscard]] const std::filesystem::path& root() const { return root_; }
  [[nodiscard]] const std::string& label() const override { return label_; }
  [[nodiscard]] std::string Find(std::string_view name, std::string& error) const override;
  [[nodiscard]] bool Contains(std::string_view name) const override;
  [[nodiscard]] std::vector<std::string> Names() const override;
  bool Read(std::string_view entry, std::string& bytes, std::string& error, ProgressSpan progress = {}) const override;

 private:
  // The file for `name` when it is inside the root; empty with `error` set otherwise.
  [[nodiscard]] std::filesystem::path Locate(std::string_view name, std::string& error) const;

  std::filesystem::path root_;
  std::string label_;
};

}  // namespace Stage
