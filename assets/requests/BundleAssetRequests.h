#pragma once
// An asset inside a bundle, loaded synchronously or on the asset workers; the request holds
// its bundle and the bundle's dependencies while it lives.
#include <memory>
#include <string>
#include <vector>

#include "assets/requests/AssetRequest.h"
#include "assets/requests/BundleRequests.h"
#include "stage/assets/AsyncOperation.h"

namespace hoard {

class BundleAssetRequest : public AssetRequest {
 public:
  explicit BundleAssetRequest(std::string bundleName) : contentBundleName(std::move(bundleName)) {}

  const std::string contentBundleName;
  BundleRequestPtr bundle;
  std::vector<BundleRequestPtr> children;

  void Load() override;
  void Unload() override;

 protected:
  // The first error of the bundle and its dependencies, empty when there is none.
  [[nodiscard]] std::string BundleError() const;
  void ReleaseBundles();
};

class BundleAssetAsyncRequest : public BundleAssetRequest {
 public:
  using BundleAssetRequest::BundleAssetRequest;

  void Load() override;
  bool Update() override;
  [[nodiscard]] float progress() const override;
  void Unload() override;
  void LoadImmediate() override;

 private:
  std::shared_ptr<Stage::AssetLoadOperation> _request;
};

// Where a request waiting for its bundle and the bundle's dependencies stands.
enum class BundlesState { Waiting, Failed, Ready };
// On failure `error` holds the first error met (a missing bundle is "bundle == null").
[[nodiscard]] BundlesState CheckBundles(const BundleRequestPtr& bundle, const std::vector<BundleRequestPtr>& children,
                                        std::string& error);

// Starts the asynchronous loads of a bundle and of the bundles it depends on.
void LoadBundlesAsync(const std::string& bundleName, BundleRequestPtr& bundle, std::vector<BundleRequestPtr>& children);

// 0.3 × the mean progress of a bundle and its dependencies.
[[nodiscard]] float BundlesProgress(const BundleRequestPtr& bundle, const std::vector<BundleRequestPtr>& children);

}  // namespace hoard
