#pragma once
// The asset service: the single entry through which the game loads and unloads assets,
// scenes and bundles by path. It reads the version manifest at start-up, keeps every load
// request in tables, advances them once a frame, and unloads what nothing holds any more.
//
// Its state lives with the running app (one service per app); the static members reach it.
// The component of this type, on the kept-alive object "Assets", runs the frame loop.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "assets/manifest/Versions.h"
#include "assets/requests/AssetRequest.h"
#include "assets/requests/BundleRequests.h"
#include "assets/requests/RequestSource.h"
#include "assets/requests/SceneAssetRequest.h"
#include "stage/core/Behaviour.h"
#include "stage/net/NetworkReachability.h"
#include "stage/net/WebRequest.h"

namespace hoard {

class AssetService;
class Downloader;

class Assets final : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "Assets";

  static constexpr std::string_view Bundles = "Bundles";
  static constexpr std::string_view Versions = "versions.bundle";
  static constexpr std::string_view KVersions = "version";
  static constexpr std::string_view TAG = "[Assets]";
  static constexpr int MAX_BUNDLES_PERFRAME = 10;
  // This engine's platform folder on the content server, and its local URL prefix.
  static constexpr std::string_view kPlatformName = "Linux";
  static constexpr std::string_view kLocalProtocol = "file://";

  using AssetLoader = RequestSource::AssetLoader;
  using VersionsLoader = std::function<::hoard::Versions()>;
  using PathCallback = std::function<void(const std::string& path)>;
  using Completed = std::function<void(const std::string& error)>;

  // Settings, set before Initialize.
  static VerifyBy& verifyBy();
  static bool& development();
  static bool& updateAll();
  static bool& loggable();
  static std::string& downloadURL();
  static std::string& basePath();
  static std::string& updatePath();
  static std::vector<std::string>& patches4Init();
  static std::vector<std::string>& searchPaths();
  static std::string& platform();
  static bool& updateUnusedAssetsImmediate();
  static bool& updateUnusedAssetsNow();
  static AssetLoader& assetLoader();
  static VersionsLoader& versionsLoader();
  static PathCallback& onAssetLoaded();
  static PathCallback& onAssetUnloaded();
  static std::shared_ptr<::hoard::Versions>& buildinVersions();
  static std::shared_ptr<::hoard::Versions>& currentVersions();

  // Start-up and manifests.
  static void Initialize(Completed completed);
  [[nodiscard]] static ::hoard::Versions LoadVersions(const std::string& filename, bool outside);
  static void ReloadVersions(const ::hoard::Versions& versions);
  [[nodiscard]] static bool OverlayInstallation(std::string_view version);
  [[nodiscard]] static std::unique_ptr<Stage::WebRequest> Download(const std::string& url, const std::string& filename);
  [[nodiscard]] static std::string GetLocalURL(std::string_view filename);
  [[nodiscard]] static std::string GetDownloadURL(std::string_view filename);
  // The server manifest as DownloadVersions fetched it, in the temporary cache folder.
  [[nodiscard]] static std::string GetDownloadedVersionsPath();
  // The server manifest of the last installed update, beside its bundles in the update folder.
  [[nodiscard]] static std::string GetInstalledVersionsPath();
  // The manifest that the last installed update put in the update folder, when there is one
  // that reads and is not older than the shipped one; none otherwise.
  [[nodiscard]] static std::shared_ptr<::hoard::Versions> LoadInstalledVersions();
  // Makes the installed manifest current (after an interrupted installation was finished);
  // false, changing nothing, when there is none.
  static bool UseInstalledVersions();

  // Look-ups.
  [[nodiscard]] static std::string GetSearchPath(const std::string& path, std::string& contentBundleName);
  [[nodiscard]] static std::string GetDataPath(const std::string& bundleName);
  [[nodiscard]] static std::string RemapVariantName(const std::string& bundleName);
  [[nodiscard]] static std::vector<std::string> GetChildren(const std::string& bundleName);
  [[nodiscard]] static std::vector<std::string> GetAllAssetPaths();
  [[nodiscard]] static std::string GetAssetsPath(const std::string& path);

  // Loading and unloading: every load returns a request retained once for the caller, who
  // gives it back with the matching unload.
  static AssetRequestPtr LoadAsset(const std::string& path, const Stage::AssetType& type);
  static AssetRequestPtr LoadAssetAsync(const std::string& path, const Stage::AssetType& type);
  static void UnloadAsset(const AssetRequestPtr& request);
  static SceneAssetRequestPtr LoadSceneAsync(const std::string& path, bool additive);
  static void UnloadScene(const SceneAssetRequestPtr& request);
  static BundleRequestPtr LoadBundle(const std::string& contentBundleName);
  static BundleRequestPtr LoadBundleAsync(const std::string& contentBundleName);
  static void UnloadBundle(const BundleRequestPtr& request);
  static void RemoveUnusedAssets();
  [[nodiscard]] static std::string DumpAssets();

  static void Log(std::string_view text);
  template <class... Args>
  static void LogFormat(std::string_view format, const Args&... args);

  // Content versions and bundle downloads: the server manifest made current, the bundles it
  // lists that the update folder lacks, and the download batches for them.
  [[nodiscard]] static std::vector<std::shared_ptr<Downloader>>& Downloaders();
  static void DownloadVersions(Completed completed);
  [[nodiscard]] static bool IsNew(const BundleRef& bundle);
  [[nodiscard]] static std::vector<BundleRef> GetNewFiles(std::string_view patchName);
  // One batch for every new bundle (false and no batch when none is new); the caller sets
  // its callbacks and starts it, the service advances it and copies its files into place.
  static bool DownloadAll(std::shared_ptr<Downloader>& handler);
  static bool DownloadAll(const std::vector<std::string>& patches, std::shared_ptr<Downloader>& handler);
  static void UpdateDownloaders();
  static void Pause();
  static void UnPause();
  static void OnReachablityChanged(Stage::NetworkReachability reachability);

  // The frame loop's step; the component calls it every frame.
  static void UpdateAll();
  static void ApplicationOnLowMemory();

  // The state of the running app's service (tables, for tests and dumps).
  [[nodiscard]] static AssetService& Service();

  void Update() override { UpdateAll(); }
  void OnDestroy() override;

 private:
  static AssetRequestPtr LoadAsset(const std::string& path, const Stage::AssetType& type, bool async);
  static BundleRequestPtr LoadBundle(const std::string& contentBundleName, bool async);
  static void UpdateAssets();
  static void UpdateBundles();
  static Stage::Routine CopyBuiltInManifest(Completed completed);
  // Makes a manifest current, logs the service's settings and tells `completed`.
  static void UseVersions(std::shared_ptr<::hoard::Versions> versions, const Completed& completed);
  static Stage::Routine FetchVersions(Completed completed);
  static std::shared_ptr<Downloader> MakeBatch(const std::vector<BundleRef>& bundles);
};

}  // namespace hoard

#include "stage/log/Log.h"
#include "util/format/Format.h"

template <class... Args>
void hoard::Assets::LogFormat(std::string_view format, const Args&... args) {
  if (loggable()) Stage::Log::Info(Framework::Utility::Format(format, args...));
}
