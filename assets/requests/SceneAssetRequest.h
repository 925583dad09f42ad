#pragma once
// A scene load, possibly from a bundle; it holds its bundles and the additive scenes loaded
// while it was the running scene.
#include <memory>
#include <string>
#include <vector>

#include "assets/requests/AssetRequest.h"
#include "assets/requests/BundleRequests.h"
#include "stage/assets/AsyncOperation.h"
#include "stage/core/SceneManager.h"

namespace hoard {

class SceneAssetRequest : public AssetRequest {
 public:
  SceneAssetRequest(std::string path, bool additive, std::string bundleName);

  Stage::LoadSceneMode loadSceneMode;
  std::string sceneName;  // the file name of the path, without folder and extension
  [[nodiscard]] const std::string& contentBundleName() const { return contentBundleName_; }
  std::vector<std::shared_ptr<SceneAssetRequest>> additives;
  BundleRequestPtr bundle;
  std::vector<BundleRequestPtr> children;

  void Unload() override;

 protected:
  std::shared_ptr<Stage::SceneLoadOperation> _request;

 private:
  std::string contentBundleName_;
};

class SceneAssetAsyncRequest final : public SceneAssetRequest {
 public:
  using SceneAssetRequest::SceneAssetRequest;
  void Load() override;
  bool Update() override;
  [[nodiscard]] float progress() const override;

 private:
  void StartScene();
};

using SceneAssetRequestPtr = std::shared_ptr<SceneAssetRequest>;

// The file name of a path without its folder and its extension (all of it: "a.scene.json" → "a").
[[nodiscard]] std::string SceneNameOf(std::string_view path);

}  // namespace hoard
