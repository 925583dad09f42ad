/*
 * Finds, loads, counts and unloads assets, scenes and bundles, with all state kept in the running
 * app's AssetService. Initialize settles the folders and a manifest, and ReloadVersions turns that
 * manifest into look-up tables. Load calls resolve a path through those tables, create a request
 * or, for assets and bundles, reuse one, and add a reference. UpdateAll advances the pending
 * requests. Releasing a request only lowers its count; the update passes unload it later, once
 * nobody holds it.
 */
#include "assets/service/Assets.h"

#include <algorithm>
#include <fstream>

#include "assets/download/NetworkMonitor.h"
#include "assets/requests/BundleAssetRequests.h"
#include "assets/requests/WebAssetRequest.h"
#include "assets/service/AssetService.h"
#include "assets/service/DottedVersion.h"
#include "stage/assets/AssetKinds.h"
#include "stage/assets/AssetSystem.h"
#include "stage/core/Destroy.h"
#include "stage/net/DownloadHandlerFile.h"
#include "stage/paths/Paths.h"
#include "stage/prefs/Prefs.h"

namespace hoard {
namespace fs = std::filesystem;
using Framework::Utility::Format;

namespace {

template <class List, class Item>
bool Contains(const List& list, const Item& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// Removes every equal entry, and does nothing when there is none.
template <class List, class Item>
void Erase(List& list, const Item& item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// The error code overload turns a failed query into false instead of an exception, so an
// unreadable path counts as absent.
bool FileExists(const std::string& path) {
  std::error_code ignored;
  return fs::is_regular_file(path, ignored);
}

// Tests the start of the path only, and case matters. Assets pass withJar as true, bundles pass
// false, so a bundle under a jar path goes to the file loaders instead of a web request.
bool IsWebPath(std::string_view path, bool withJar) {
  for (std::string_view scheme : {"http://", "https://", "file://", "ftp://"})
    if (path.starts_with(scheme)) return true;
  return withJar && path.starts_with("jar:file://");
}

}  // namespace

// The setting accessors below go through here and return references, so assigning to one changes
// the running app's own setting.
AssetService& Assets::Service() { return Stage::App::Current().Module<AssetService>(); }

VerifyBy& Assets::verifyBy() { return Service().verifyBy; }
bool& Assets::development() { return Service().development; }
bool& Assets::updateAll() { return Service().updateAll; }
bool& Assets::loggable() { return Service().loggable; }
std::string& Assets::downloadURL() { return Service().downloadURL; }
std::string& Assets::basePath() { return Service().basePath; }
std::string& Assets::updatePath() { return Service().updatePath; }
std::vector<std::string>& Assets::patches4Init() { return Service().patches4Init; }
std::vector<std::string>& Assets::searchPaths() { return Service().searchPaths; }
std::string& Assets::platform() { return Service().platform; }
bool& Assets::updateUnusedAssetsImmediate() { return Service().updateUnusedAssetsImmediate; }
bool& Assets::updateUnusedAssetsNow() { return Service().updateUnusedAssetsNow; }
Assets::AssetLoader& Assets::assetLoader() { return Service().assetLoader; }
Assets::VersionsLoader& Assets::versionsLoader() { return Service().versionsLoader; }
Assets::PathCallback& Assets::onAssetLoaded() { return Service().onAssetLoaded; }
Assets::PathCallback& Assets::onAssetUnloaded() { return Service().onAssetUnloaded; }
std::shared_ptr<::hoard::Versions>& Assets::buildinVersions() { return Service().buildinVersions; }
std::shared_ptr<::hoard::Versions>& Assets::currentVersions() { return Service().currentVersions; }

void Assets::Log(std::string_view text) {
  if (loggable()) Stage::Log::Info(std::string(TAG) + std::string(text));
}

// ---- start-up ----

void Assets::Initialize(Completed completed) {
  AssetService& s = Service();
  // The component marks that the hooks are in place. A second Initialize skips this block, so no
  // handler is added twice, and repeats only the folder and manifest steps.
  if (!s.component) {
    // The monitor is made first, so that in a frame where the network goes the batches are
    // paused before the service looks at the transfers the loss ended.
    s.reachabilityToken = NetworkMonitor::Instance().onReachabilityChanged.Add(&Assets::OnReachablityChanged);
    Stage::SceneObject& object = Stage::SceneObject::Create("Assets");
    s.component = Stage::Ref<Assets>(object.AddComponent<Assets>());
    Stage::KeepAlive(object);
    s.lowMemoryToken =
        Stage::App::Current().Module<Stage::AssetSystem>().lowMemory.Add(&Assets::ApplicationOnLowMemory);
  }
  const Stage::Paths paths = Stage::Paths::Current();
  // Folders set before the call are kept. They need a closing slash, as the defaults have, because
  // file names are appended to them without a separator.
  if (s.basePath.empty()) s.basePath = (paths.contentDir / Bundles).string() + "/";
  if (s.updatePath.empty()) s.updatePath = (paths.dataDir / Bundles).string() + "/";
  std::error_code ignored;
  fs::create_directories(s.updatePath, ignored);
  if (s.platform.empty()) s.platform = kPlatformName;
  s._localProtocol = kLocalProtocol;

  // Outside development the shipped manifest must first be copied, which takes a routine over
  // several frames. In development the loader answers at once, so completed runs before Initialize
  // returns.
  if (!s.development)
    s.component->StartRoutine(CopyBuiltInManifest(std::move(completed)));
  else if (s.versionsLoader)
    UseVersions(std::make_shared<::hoard::Versions>(s.versionsLoader()), completed);
}

// The tables are rebuilt before completed is called, so its handler can load assets straight away.
// Success passes an empty argument where a failure passes the error text.
void Assets::UseVersions(std::shared_ptr<::hoard::Versions> versions, const Completed& completed) {
  AssetService& s = Service();
  s.currentVersions = versions;
  ReloadVersions(*versions);
  Log("Initialize");
  LogFormat("Development:{0}", s.development);
  LogFormat("Platform:{0}", s.platform);
  LogFormat("UpdatePath:{0}", s.updatePath);
  LogFormat("DownloadURL:{0}", s.downloadURL);
  LogFormat("UpdateUnusedAssetsImmediate:{0}", s.updateUnusedAssetsImmediate);
  LogFormat("Version:{0}", versions->ver);
  if (completed) completed({});
}

// Copies the shipped manifest to a plain file, which is what LoadVersions can read, then chooses
// between it and an installed update. The routine takes completed by value because it is still
// needed after the wait, when the caller's object may be gone.
Stage::Routine Assets::CopyBuiltInManifest(Completed completed) {
  AssetService& s = Service();
  auto onVersions = [&completed](std::shared_ptr<::hoard::Versions> versions) {
    UseVersions(std::move(versions), completed);
  };
  const std::string copy = Format("{0}buildInVersions.bundle", s.updatePath);
  auto request = Download(GetLocalURL(Versions), copy);
  auto operation = request->Send();
  co_await operation;
  // Without the shipped manifest there is nothing to compare with, so start-up ends here:
  // completed gets the error, and no versions or tables are set.
  if (!request->error().empty()) {
    if (completed) completed(request->error());
    co_return;
  }
  auto builtIn = std::make_shared<::hoard::Versions>(LoadVersions(copy, false));
  s.buildinVersions = builtIn;
  if (OverlayInstallation(builtIn->ver)) {
    onVersions(builtIn);
    // GetDataPath prefers a file in updatePath, so a downloaded copy of a bundle that is now
    // shipped would hide the newer one. Names are checked before they become part of a path to
    // delete, and a refused one is logged and skipped.
    for (const BundleRef* bundle : builtIn->GetFilesInBuild()) {
      if (!Stage::CheckAssetName(bundle->name).empty()) {
        Stage::Log::Error(std::string(TAG) + "refused bundle name \"" + bundle->name +
                          "\": " + Stage::CheckAssetName(bundle->name));
        continue;
      }
      std::error_code ignored;
      fs::remove(s.updatePath + bundle->name, ignored);
    }
    // An update installed before belongs to older content than the app now ships.
    std::error_code ignored;
    fs::remove(GetInstalledVersionsPath(), ignored);
    // From the next start on the stored version equals the shipped one, so OverlayInstallation
    // answers false and updates installed in the meantime are kept.
    Stage::Prefs::Shared().SetString(KVersions, builtIn->ver);
  } else {
    // An installed manifest is taken when there is one that is not older than the shipped one;
    // otherwise the shipped one serves.
    auto installed = LoadInstalledVersions();
    onVersions(installed ? std::move(installed) : builtIn);
  }
  request->Dispose();
}

::hoard::Versions Assets::LoadVersions(const std::string& filename, bool outside) {
  std::ifstream in(filename, std::ios::binary);
  // A file that does not open gives an empty manifest silently, while one that opens but cannot be
  // read as a manifest is logged too. The caller gets the same empty result either way.
  if (!in) return {};
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  auto versions = ::hoard::Versions::Read(bytes, outside);
  if (!versions) {
    Stage::Log::Write(Stage::LogLevel::Exception, filename + ": " + versions.error(), {});
    return {};
  }
  return std::move(*versions);
}

// Rebuilds every look-up table from the manifest. Requests already made are not touched; they keep
// the paths they were created with.
void Assets::ReloadVersions(const ::hoard::Versions& versions) {
  AssetService& s = Service();
  s.ActiveVariants.clear();
  s.AssetToBundles.Clear();
  s.BundleIds.Clear();
  s.BundleNames.clear();
  s.BundleToChildren.clear();
  const auto bundleCount = static_cast<std::int32_t>(versions.bundles.size());
  std::size_t nameBytes = 0;
  for (const auto& bundle : versions.bundles) nameBytes += bundle.name.size();
  s.BundleIds.Reserve(versions.bundles.size(), nameBytes);
  s.BundleNames.reserve(versions.bundles.size());
  s.BundleToChildren.reserve(versions.bundles.size());
  for (const auto& bundle : versions.bundles) {
    // A repeated name takes the later record, as the manifest's own look-up does.
    s.BundleIds.Set(bundle.name, static_cast<std::int32_t>(s.BundleNames.size()));
    // A name is added for each record, repeated ones included, so a position here equals the
    // record's index in the manifest. Child lists and asset records use that index as the bundle
    // id, and skipping a record would shift all later ids.
    s.BundleNames.push_back(bundle.name);
    std::vector<std::int32_t> children;
    children.reserve(bundle.children.size());
    for (auto child : bundle.children)
      // A child index that names no bundle cannot be loaded; it is left out.
      if (child >= 0 && child < bundleCount) children.push_back(child);
    s.BundleToChildren.push_back(std::move(children));
  }
  const auto dirCount = static_cast<std::int32_t>(versions.dirs.size());
  // This sum uses the same folder test as the loop that writes the keys, and the 1 is for the
  // slash, so the reserve fits exactly.
  std::size_t pathBytes = 0;
  for (const auto& asset : versions.assets)
    if (asset.dir >= 0 && asset.dir < dirCount)
      pathBytes += versions.dirs[static_cast<std::size_t>(asset.dir)].size() + 1 + asset.name.size();
  // Every path written out once, end to end, and the table built from them in one go.
  std::string keys;
  keys.reserve(pathBytes);
  // Each entry is the offset just past one path, which is also where the next begins. Folder "ui"
  // with "a.png" and "b.png" gives keys "ui/a.pngui/b.png" and ends 8 and 16. Offsets are 32 bits
  // wide, which bounds the total length of all paths.
  std::vector<std::uint32_t> ends;
  std::vector<std::int32_t> ids;
  ends.reserve(versions.assets.size());
  ids.reserve(versions.assets.size());
  for (const auto& asset : versions.assets) {
    // Skipping the record before anything is appended keeps ends and ids the same length, so entry
    // i of both still describes the same path.
    if (asset.dir < 0 || asset.dir >= dirCount) {
      Stage::Log::Error(std::string(TAG) + "asset " + std::string(asset.name) + " names folder " +
                        std::to_string(asset.dir) + ", which the manifest does not have");
      continue;
    }
    keys.append(versions.dirs[static_cast<std::size_t>(asset.dir)]).append(1, '/').append(asset.name);
    ends.push_back(static_cast<std::uint32_t>(keys.size()));
    // An asset whose bundle index is out of range is still found by its path, but like an asset in
    // no bundle: GetSearchPath gives an empty bundle name for it.
    ids.push_back(asset.bundle >= 0 && asset.bundle < bundleCount ? asset.bundle : -1);
  }
  // A repeated path takes the later record.
  s.AssetToBundles.Assign(std::move(keys), ends, ids);
  s.ActiveVariants.insert(s.ActiveVariants.end(), versions.activeVariants.begin(), versions.activeVariants.end());
}

// True on a first start, when nothing is stored, and when the given version is higher. Equal
// versions give false, so starting the same build again does not wipe an installed update.
bool Assets::OverlayInstallation(std::string_view version) {
  const std::string stored = Stage::Prefs::Shared().GetString(KVersions);
  if (stored.empty()) return true;
  // A version that does not parse ranks below every one that does.
  return DottedVersion::Parse(version) > DottedVersion::Parse(stored);
}

// Only builds the request, with a handler that writes to the file; nothing is transferred until
// the caller sends it.
std::unique_ptr<Stage::WebRequest> Assets::Download(const std::string& url, const std::string& filename) {
  return std::make_unique<Stage::WebRequest>(url, "GET", std::make_unique<Stage::DownloadHandlerFile>(filename));
}

// The protocol is stored by Initialize, so the result is complete only after that has run.
std::string Assets::GetLocalURL(std::string_view filename) {
  return Service()._localProtocol + Service().basePath + std::string(filename);
}

// downloadURL is joined as it stands and so must bring its own closing slash. An empty filename
// gives the folder itself, which GetDataPath relies on.
std::string Assets::GetDownloadURL(std::string_view filename) {
  return Service().downloadURL + Service().platform + "/" + std::string(filename);
}

std::string Assets::GetDownloadedVersionsPath() { return (Stage::Paths::Current().cacheDir / Versions).string(); }

std::string Assets::GetInstalledVersionsPath() { return Service().updatePath + std::string(Versions); }

// Gives null when no manifest is installed or when it is older than the shipped one; an equal
// version is accepted. While no shipped manifest is known, the version comparison is skipped.
std::shared_ptr<::hoard::Versions> Assets::LoadInstalledVersions() {
  const std::string path = GetInstalledVersionsPath();
  if (!FileExists(path)) return nullptr;
  auto versions = std::make_shared<::hoard::Versions>(LoadVersions(path, false));
  const auto& builtIn = Service().buildinVersions;
  if (builtIn && DottedVersion::Parse(versions->ver) < DottedVersion::Parse(builtIn->ver)) {
    Stage::Log::Warning(std::string(TAG) + path + " holds version " + versions->ver + ", older than the shipped " +
                        builtIn->ver + "; the shipped manifest is used");
    return nullptr;
  }
  return versions;
}

// On false the current manifest and tables stay as they were. On success unused assets are marked
// for unloading, which the next UpdateAssets carries out.
bool Assets::UseInstalledVersions() {
  auto installed = LoadInstalledVersions();
  if (!installed) return false;
  AssetService& s = Service();
  s.currentVersions = std::move(installed);
  ReloadVersions(*s.currentVersions);
  RemoveUnusedAssets();
  return true;
}

// ---- look-ups ----

std::string Assets::GetSearchPath(const std::string& path, std::string& contentBundleName) {
  AssetService& s = Service();
  auto bundleOf = [&](std::int32_t id) {
    return id >= 0 ? s.BundleNames[static_cast<std::size_t>(id)] : std::string{};
  };
  // The path as given wins over the search folders, so a folder cannot replace an asset that is
  // listed under its full path.
  if (const auto* id = s.AssetToBundles.Find(path)) {
    contentBundleName = bundleOf(*id);
    return path;
  }
  // Folders are tried in their listed order and the first hit wins: with folders "A" and "B",
  // "x.png" is looked up as "A/x.png" and then "B/x.png". In development a file on disk is enough,
  // and then the bundle name is left as the caller passed it.
  for (const auto& folder : s.searchPaths) {
    const std::string candidate = folder + "/" + path;
    if (s.development && FileExists(candidate)) return candidate;
    if (const auto* id = s.AssetToBundles.Find(candidate)) {
      contentBundleName = bundleOf(*id);
      return candidate;
    }
  }
  // An unknown path comes back unchanged with the bundle name untouched, so LoadAsset, which
  // starts with an empty name, treats it as an asset outside any bundle.
  return path;
}

// Returns the folder or URL prefix the bundle should be read from; LoadBundle appends the name. A
// file in updatePath comes first, then the download URL, then the shipped folder.
std::string Assets::GetDataPath(const std::string& bundleName) {
  AssetService& s = Service();
  if (s.updatePath.empty()) return s.basePath;
  if (FileExists(s.updatePath + bundleName)) return s.updatePath;
  if (s.currentVersions && s.buildinVersions) {
    const BundleRef* current = s.currentVersions->GetBundle(bundleName);
    const BundleRef* shipped = s.buildinVersions->GetBundle(bundleName);
    // The current manifest wants other content than the shipped file has, and no downloaded file
    // was found above, so the bundle must come from the server. A web scheme in this prefix makes
    // LoadBundle choose a web request.
    if (current && shipped && !current->EqualsWithContent(*shipped)) return GetDownloadURL("");
  }
  return s.basePath;
}

// ActiveVariants holds both plain variants and full bundle names, and a variant's position is its
// rank. With "hd", "sd", "tex.sd", "tex.hd", a request for "tex.sd" has base "tex"; "tex.sd" ranks
// 1 and "tex.hd" ranks 0, so "tex.hd" is returned.
std::string Assets::RemapVariantName(const std::string& bundleName) {
  AssetService& s = Service();
  const std::string base = bundleName.substr(0, bundleName.find('.'));
  constexpr int kNoMatch = 2147483647;
  // One below kNoMatch, so an entry whose variant is not listed still beats having no entry, yet
  // loses to any listed variant.
  constexpr int kUnlisted = 2147483646;
  int best = kNoMatch;
  const std::string* kept = nullptr;
  for (const auto& entry : s.ActiveVariants) {
    const auto dot = entry.find('.');
    if (dot == std::string::npos || entry.substr(0, dot) != base) continue;
    const std::string variant = entry.substr(dot + 1);
    const auto at = std::find(s.ActiveVariants.begin(), s.ActiveVariants.end(), variant);
    const int rank = at == s.ActiveVariants.end() ? kUnlisted : static_cast<int>(at - s.ActiveVariants.begin());
    // The strict comparison keeps the earliest entry when ranks are equal.
    if (rank < best) {
      best = rank;
      kept = &entry;
    }
  }
  if (!kept) return bundleName;
  if (best == kUnlisted)
    Stage::Log::Warning("Ambiguous asset bundle variant chosen because there was no matching active variant: " + *kept);
  return *kept;
}

// Gives the children recorded for this bundle and does not follow their own children. An unknown
// name gives an empty list.
std::vector<std::string> Assets::GetChildren(const std::string& bundleName) {
  AssetService& s = Service();
  std::vector<std::string> names;
  if (const auto* id = s.BundleIds.Find(bundleName))
    for (auto child : s.BundleToChildren[static_cast<std::size_t>(*id)])
      names.push_back(s.BundleNames[static_cast<std::size_t>(child)]);
  return names;
}

// The paths are copied into strings, so the list stays usable after the tables are reloaded.
std::vector<std::string> Assets::GetAllAssetPaths() {
  std::vector<std::string> paths;
  for (auto path : Service().AssetToBundles.Keys()) paths.emplace_back(path);
  return paths;
}

std::string Assets::GetAssetsPath(const std::string& path) {
  const Stage::Paths paths = Stage::Paths::Current();
  std::string result = (paths.dataDir / Bundles / path).string();
  // This fallback is not checked for existence, so the result may name a file that is not there.
  if (!FileExists(result)) result = paths.appDataDir.string() + "/" + path;
  std::replace(result.begin(), result.end(), '\\', '/');
  return result;
}

// ---- loading ----

AssetRequestPtr Assets::LoadAsset(const std::string& path, const Stage::AssetType& type) {
  return LoadAsset(path, type, false);
}
AssetRequestPtr Assets::LoadAssetAsync(const std::string& path, const Stage::AssetType& type) {
  return LoadAsset(path, type, true);
}

AssetRequestPtr Assets::LoadAsset(const std::string& path, const Stage::AssetType& type, bool async) {
  AssetService& s = Service();
  std::string bundleName;
  // Web paths skip the manifest look-up and are used as they are.
  const bool web = IsWebPath(path, true);
  const std::string resolved = web ? path : GetSearchPath(path, bundleName);
  // Requests are keyed by resolved path, so a short path and its full form share one request. The
  // type is not part of the key and counts only when the request is created.
  if (auto it = s.AssetRequests.find(resolved); it != s.AssetRequests.end()) {
    const AssetRequestPtr& request = it->second;
    // A synchronous caller needs the asset on return, so a request still under way from an
    // asynchronous call is finished here.
    if (!request->isDone() && !async) request->LoadImmediate();
    request->Retain();
    // Even a finished request goes back on the list: the next UpdateAssets then calls its Update,
    // which tells handlers added since it finished.
    if (!Contains(s.LoadingAssets, request)) s.LoadingAssets.push_back(request);
    return request;
  }
  AssetRequestPtr request;
  // An empty bundle name means a URL or a local file. Only bundled assets have separate
  // synchronous and asynchronous request types.
  if (bundleName.empty()) {
    if (web)
      request = std::make_shared<WebAssetRequest>();
    else
      request = std::make_shared<AssetRequest>();
  } else if (async) {
    request = std::make_shared<BundleAssetAsyncRequest>(bundleName);
  } else {
    request = std::make_shared<BundleAssetRequest>(bundleName);
  }
  LogFormat("LoadAsset:{0}", path);
  request->name = resolved;
  request->url = resolved;
  request->assetType = type;
  s.AssetRequests[resolved] = request;
  s.LoadingAssets.push_back(request);
  request->Load();
  request->Retain();
  return request;
}

// Only gives the reference back. The asset stays loaded until an UpdateAssets pass looks for
// unused assets.
void Assets::UnloadAsset(const AssetRequestPtr& request) {
  if (request) request->Release();
}

SceneAssetRequestPtr Assets::LoadSceneAsync(const std::string& path, bool additive) {
  AssetService& s = Service();
  std::string bundleName;
  const std::string resolved = GetSearchPath(path, bundleName);
  // Scenes are not shared as assets are: each call makes a new request, even for a path that is
  // already loaded.
  auto request = std::make_shared<SceneAssetAsyncRequest>(resolved, additive, bundleName);
  LogFormat("LoadSceneAsync:{0}", path);
  request->Load();
  request->Retain();
  request->name = path;
  s.LoadingScenes.push_back(request);
  if (additive) {
    // The running scene releases its additive scenes in its Unload, so they go with it unless
    // someone else still holds them.
    if (s._runningScene) s._runningScene->additives.push_back(request);
  } else {
    // Gives back the reference taken when the previous main scene was loaded. Once its count is
    // below one, UpdateAssets unloads it along with its bundles.
    if (s._runningScene) s._runningScene->Release();
    s._runningScene = request;
  }
  return request;
}

void Assets::UnloadScene(const SceneAssetRequestPtr& request) {
  if (request) request->Release();
}

BundleRequestPtr Assets::LoadBundle(const std::string& contentBundleName) {
  return LoadBundle(contentBundleName, false);
}
BundleRequestPtr Assets::LoadBundleAsync(const std::string& contentBundleName) {
  return LoadBundle(contentBundleName, true);
}

BundleRequestPtr Assets::LoadBundle(const std::string& contentBundleName, bool async) {
  AssetService& s = Service();
  if (contentBundleName.empty()) {
    Stage::Log::Error("bundle == null");
    return nullptr;
  }
  // The variant is chosen before the look-up and serves as the table key, so requests for
  // different variants of one bundle end in the same request.
  const std::string name = RemapVariantName(contentBundleName);
  // A name from a manifest joined to a folder or URL must stay below it.
  if (auto why = Stage::CheckAssetName(name); !why.empty()) {
    Stage::Log::Error(std::string(TAG) + "refused bundle name \"" + name + "\": " + why);
    return nullptr;
  }
  const std::string url = GetDataPath(name) + name;
  if (auto it = s.BundleRequests.find(name); it != s.BundleRequests.end()) {
    const BundleRequestPtr& request = it->second;
    request->Retain();
    if (!request->isDone() && !async) request->LoadImmediate();
    return request;
  }
  BundleRequestPtr request;
  // Decided by the address alone: a bundle that has to be downloaded gets a web request even on a
  // synchronous call.
  const bool web = IsWebPath(url, false);
  if (web)
    request = std::make_shared<WebBundleRequest>();
  else if (async)
    request = std::make_shared<BundleAsyncRequest>();
  else
    request = std::make_shared<BundleRequest>();
  request->url = url;
  request->name = name;
  s.BundleRequests[name] = request;
  // Asynchronous and web bundles wait here in the Init state until UpdateBundles has room for
  // them. Synchronous ones load at once and still join LoadingBundles, so that their Update runs
  // as well.
  if (MAX_BUNDLES_PERFRAME > 0 && (web || async)) {
    s.ToloadBundles.push_back(request);
  } else {
    request->Load();
    s.LoadingBundles.push_back(request);
    LogFormat("LoadBundle: {0}", url);
  }
  request->Retain();
  return request;
}

void Assets::UnloadBundle(const BundleRequestPtr& request) {
  if (request) request->Release();
}

// Just sets a flag, so it can be called from handlers and in the middle of an update; the next
// UpdateAssets does the search.
void Assets::RemoveUnusedAssets() { Service().updateUnusedAssetsNow = true; }

// ---- the frame loop ----

void Assets::UpdateAll() {
  // Assets go before bundles because unloading an asset releases its bundles, which UpdateBundles
  // can then unload in the same pass. In the other direction, a bundle that finishes here is
  // noticed by its assets on the next pass.
  UpdateDownloaders();
  UpdateAssets();
  UpdateBundles();
}

void Assets::UpdateAssets() {
  AssetService& s = Service();
  for (std::size_t i = 0; i < s.LoadingAssets.size();) {
    // The pointer is copied because Update runs completion handlers, which may load more assets
    // and make the vector reallocate. Looping by index survives that, and new entries go to the
    // end, so i still names this request.
    AssetRequestPtr request = s.LoadingAssets[i];
    if (request->Update()) {
      ++i;
      continue;
    }
    if (!request->hasError()) {
      if (s.onAssetLoaded) s.onAssetLoaded(request->url);
      if (!Contains(s.LoadedAssets, request)) s.LoadedAssets.push_back(request);
    } else {
      // Gives back the reference of the load that failed. If nobody else holds the request it is
      // queued for unloading, which also takes it out of the table, so a later load can try again.
      request->Release();
      Stage::Log::Error(Format("加载失败：{0}({1})", request->url, request->error()));
      if (request->IsUnused() && !Contains(s.UnusedAssets, request)) s.UnusedAssets.push_back(request);
    }
    s.LoadingAssets.erase(s.LoadingAssets.begin() + static_cast<std::ptrdiff_t>(i));
  }

  // The search runs only when asked for once or when the immediate setting is on; otherwise unused
  // assets stay loaded and can be picked up again by a new load.
  if (s.updateUnusedAssetsNow || s.updateUnusedAssetsImmediate) {
    for (std::size_t i = 0; i < s.LoadedAssets.size();) {
      AssetRequestPtr request = s.LoadedAssets[i];
      // Must come before the test below: it gives back the reference held for scene objects that
      // have been destroyed, which may be the last one.
      request->UpdateRequires();
      if (request->IsUnused() && !Contains(s.UnusedAssets, request)) {
        s.UnusedAssets.push_back(request);
        s.LoadedAssets.erase(s.LoadedAssets.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
    s.updateUnusedAssetsNow = false;
  }

  // Working on a moved-out list means that whatever the callbacks or Unload add to UnusedAssets
  // waits for the next pass instead of changing the list being walked.
  auto unused = std::move(s.UnusedAssets);
  s.UnusedAssets.clear();
  for (const auto& request : unused) {
    if (s.onAssetUnloaded) s.onAssetUnloaded(request->url);
    // Leaves the table before it is unloaded, so a load from then on creates a new request instead
    // of finding this one.
    s.AssetRequests.erase(request->url);
    Erase(s.LoadedAssets, request);
    request->Unload();
    LogFormat("UnloadAsset:{0}", request->url);
  }

  for (std::size_t i = 0; i < s.LoadingScenes.size();) {
    SceneAssetRequestPtr request = s.LoadingScenes[i];
    if (request->Update()) {
      ++i;
      continue;
    }
    // Taken off the list before the callback runs, while i still points at this request.
    s.LoadingScenes.erase(s.LoadingScenes.begin() + static_cast<std::ptrdiff_t>(i));
    if (!request->hasError()) {
      s.SceneRequests.push_back(request);
      if (s.onAssetLoaded) s.onAssetLoaded(request->url);
    } else {
      Stage::Log::Error(Format("加载失败：{0}({1})", request->url, request->error()));
      // A failed scene never enters SceneRequests, so the loop below does not unload it; only the
      // reference from the load is given back.
      request->Release();
    }
  }

  for (std::size_t i = 0; i < s.SceneRequests.size();) {
    SceneAssetRequestPtr request = s.SceneRequests[i];
    // Unlike assets, scenes are checked on every pass without a flag, so a released scene goes at
    // the next update.
    if (!request->IsUnused()) {
      ++i;
      continue;
    }
    s.SceneRequests.erase(s.SceneRequests.begin() + static_cast<std::ptrdiff_t>(i));
    LogFormat("UnloadScene:{0}", request->url);
    if (s.onAssetUnloaded) s.onAssetUnloaded(request->url);
    request->Unload();
    // The asset search has already run in this pass, so assets the scene was holding are looked at
    // in the next one.
    RemoveUnusedAssets();
  }
}

void Assets::UpdateBundles() {
  AssetService& s = Service();
  // Besides limiting the load, this test keeps the unsigned subtraction in the loop from wrapping
  // round when more bundles are loading than the maximum.
  if (!s.ToloadBundles.empty() && s.LoadingBundles.size() < static_cast<std::size_t>(MAX_BUNDLES_PERFRAME)) {
    // The room is worked out anew on each turn, and i stays put after an erase. With a maximum of
    // 10 and 8 loading, two starts shrink the room from 2 to 1 to 0, and the loop ends.
    for (std::size_t i = 0; i < std::min(MAX_BUNDLES_PERFRAME - s.LoadingBundles.size(), s.ToloadBundles.size());) {
      BundleRequestPtr request = s.ToloadBundles[i];
      if (request->loadState() == LoadState::Init) {
        request->Load();
        s.LoadingBundles.push_back(request);
        s.ToloadBundles.erase(s.ToloadBundles.begin() + static_cast<std::ptrdiff_t>(i));
        LogFormat("Remove {0} from to load bundles by init state.", request->url);
      } else if (request->loadState() == LoadState::Loaded) {
        s.ToloadBundles.erase(s.ToloadBundles.begin() + static_cast<std::ptrdiff_t>(i));
        LogFormat("Remove {0} from to load bundles by loaded state.", request->url);
      } else {
        ++i;
      }
    }
  }

  std::erase_if(s.LoadingBundles, [](const BundleRequestPtr& request) { return !request->Update(); });

  // A bundle released while still loading is left alone until it is done, and a pass after that
  // unloads it.
  for (const auto& [name, request] : s.BundleRequests)
    if (request->isDone() && request->IsUnused()) s.UnusedBundles.push_back(request);
  if (s.UnusedBundles.empty()) return;
  auto unused = std::move(s.UnusedBundles);
  s.UnusedBundles.clear();
  for (const auto& request : unused) {
    // The local list keeps each request alive, so its name can still be used to erase the table
    // entry after the unload.
    request->Unload();
    LogFormat("UnloadBundle:{0}", request->url);
    s.BundleRequests.erase(request->name);
  }
}

std::string Assets::DumpAssets() {
  AssetService& s = Service();
  std::string out;
  if (s._runningScene) {
    out += "Scene:" + s._runningScene->name + "\n";
    // The count includes additive scenes nobody holds any more, while the list below it leaves
    // them out, so the two may differ.
    out += "Additive:" + std::to_string(s._runningScene->additives.size()) + "\n";
    for (const auto& additive : s._runningScene->additives)
      if (!additive->IsUnused()) out += "\t" + additive->name + "\n";
  }
  out += "Asset:" + std::to_string(s.AssetRequests.size()) + "\n";
  for (const auto& [path, request] : s.AssetRequests) out += "\t" + path + "\n";
  out += "Bundle:" + std::to_string(s.BundleRequests.size()) + "\n";
  for (const auto& [name, request] : s.BundleRequests) out += "\t" + name + "\n";
  return out;
}

// Nothing is freed inside the event itself; the flag makes the next UpdateAssets unload what is
// unused.
void Assets::ApplicationOnLowMemory() {
  RemoveUnusedAssets();
  Stage::Log::Info("内存低，卸载资源！");
}

// Undoes the hooks made in Initialize. The app is asked for with a call that may give none, and so
// is the monitor, since either may be gone by now. A token of 0 means no hook, so setting it back
// prevents a second removal.
void Assets::OnDestroy() {
  if (Stage::App* app = Stage::App::TryCurrent()) {
    AssetService& s = app->Module<AssetService>();
    if (s.lowMemoryToken) app->Module<Stage::AssetSystem>().lowMemory.Remove(s.lowMemoryToken);
    s.lowMemoryToken = 0;
    if (auto* monitor = NetworkMonitor::Existing(); monitor && s.reachabilityToken)
      monitor->onReachabilityChanged.Remove(s.reachabilityToken);
    s.reachabilityToken = 0;
  }
}

}  // namespace hoard
