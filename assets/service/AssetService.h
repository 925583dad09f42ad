#pragma once
// The asset service's settings and tables for one running app.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "assets/download/Downloader.h"
#include "assets/manifest/Versions.h"
#include "assets/requests/AssetRequest.h"
#include "assets/requests/BundleRequests.h"
#include "assets/requests/SceneAssetRequest.h"
#include "assets/service/Assets.h"
#include "assets/service/PathIndex.h"
#include "assets/service/ServiceRequestSource.h"
#include "stage/log/Log.h"
#include "stage/object/Ref.h"
#include "stage/time/App.h"

namespace hoard {

class AssetService final : public Stage::AppModule {
 public:
  explicit AssetService(Stage::App& app) : requests(app) {}

  // Settings.
  VerifyBy verifyBy = VerifyBy::CRC;
  bool development = false;
  bool updateAll = false;
  bool loggable = false;
  std::string downloadURL;
  // Both folders need a trailing slash, because file names are appended to them directly.
  std::string basePath;
  std::string updatePath;
  std::vector<std::string> patches4Init;
  std::vector<std::string> searchPaths;
  std::string platform;
  bool updateUnusedAssetsImmediate = false;
  bool updateUnusedAssetsNow = false;
  Assets::AssetLoader assetLoader;
  Assets::VersionsLoader versionsLoader;
  Assets::PathCallback onAssetLoaded;
  Assets::PathCallback onAssetUnloaded;
  // The manifest shipped with the app, compared with currentVersions to see whether a shipped
  // bundle still has the current content.
  std::shared_ptr<Versions> buildinVersions;
  std::shared_ptr<Versions> currentVersions;
  std::string _localProtocol;

  // Tables.
  std::unordered_map<std::string, AssetRequestPtr> AssetRequests;
  std::vector<AssetRequestPtr> LoadingAssets;
  std::vector<AssetRequestPtr> LoadedAssets;
  std::vector<AssetRequestPtr> UnusedAssets;
  std::vector<SceneAssetRequestPtr> SceneRequests;
  std::vector<SceneAssetRequestPtr> LoadingScenes;
  SceneAssetRequestPtr _runningScene;
  std::unordered_map<std::string, BundleRequestPtr> BundleRequests;
  std::vector<BundleRequestPtr> LoadingBundles;
  // Created but not yet started; they wait here until LoadingBundles has a free place.
  std::vector<BundleRequestPtr> ToloadBundles;
  std::vector<BundleRequestPtr> UnusedBundles;
  std::vector<std::string> ActiveVariants;
  // Asset path → id of its bundle in BundleNames; −1 marks an asset in no bundle.
  PathIndex AssetToBundles;
  // Bundle name → id; the dependency bundles of each id.
  PathIndex BundleIds;
  std::vector<std::string> BundleNames;
  std::vector<std::vector<std::int32_t>> BundleToChildren;

  std::vector<std::shared_ptr<Downloader>> Downloaders;

  Stage::Ref<Assets> component;
  // Zero in either token means there is no subscription to remove.
  Stage::Event<>::Token lowMemoryToken = 0;
  Stage::Event<Stage::NetworkReachability>::Token reachabilityToken = 0;

  // Goes first: requests the tables drop as the service goes find no service to ask.
  ServiceRequestSource requests;
};

}  // namespace hoard
