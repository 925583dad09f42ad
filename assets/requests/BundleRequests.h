#pragma once
// Requests for bundle files: from a file (synchronously or on the asset workers) or by URL.
#include <memory>

#include "assets/requests/AssetRequest.h"
#include "stage/assets/AsyncOperation.h"
#include "stage/assets/Bundle.h"
#include "stage/net/WebRequest.h"

namespace hoard {

class BundleRequest : public AssetRequest {
 public:
  [[nodiscard]] std::shared_ptr<Stage::Bundle> contentBundle() const {
    return std::dynamic_pointer_cast<Stage::Bundle>(asset);
  }
  void Load() override;
  // Unloads the bundle with every object loaded from it.
  void Unload() override;
};

class BundleAsyncRequest : public BundleRequest {
 public:
  void Load() override;
  bool Update() override;
  [[nodiscard]] float progress() const override;
  void LoadImmediate() override;
  void Unload() override;

 private:
  std::shared_ptr<Stage::BundleLoadOperation> _request;
};

class WebBundleRequest : public BundleRequest {
 public:
  void Load() override;
  bool Update() override;
  [[nodiscard]] float progress() const override;
  // Disposes the web request and unloads the bundle with every object loaded from it.
  void Unload() override;

 private:
  std::unique_ptr<Stage::WebRequest> _request;
};

using BundleRequestPtr = std::shared_ptr<BundleRequest>;

// The file-name part of a path or URL: folder removed, extension kept.
[[nodiscard]] std::string FileNamePart(std::string_view path);

}  // namespace hoard
