// The hot-update half of the asset service: the server manifest made current, the bundles
// that the update folder lacks, their download batches, and pausing them with the network.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "assets/download/Downloader.h"
#include "assets/service/AssetService.h"
#include "assets/service/Assets.h"
#include "stage/assets/AssetKinds.h"
#include "stage/paths/Paths.h"
#include "stage/prefs/Prefs.h"

namespace hoard {
namespace fs = std::filesystem;

namespace {

bool UpdatedFileExists(const std::string& path) {
  std::error_code ignored;
  return fs::is_regular_file(path, ignored);
}

// A bundle name joined to the update folder and the download URL must stay below them.
bool NameStaysInside(const BundleRef& bundle) {
  const std::string why = Stage::CheckAssetName(bundle.name);
  if (why.empty()) return true;
  Stage::Log::Error(std::string(Assets::TAG) + "refused bundle name \"" + bundle.name + "\": " + why);
  return false;
}

}  // namespace

std::vector<std::shared_ptr<Downloader>>& Assets::Downloaders() { return Service().Downloaders; }

// The fetch runs as a routine on the service's component, so without one it cannot start and
// completed hears an error at once.
void Assets::DownloadVersions(Completed completed) {
  AssetService& s = Service();
  if (!s.component) {
    Stage::Log::Error(std::string(TAG) + "DownloadVersions before Initialize");
    if (completed) completed("The asset service is not initialized");
    return;
  }
  s.component->StartRoutine(FetchVersions(std::move(completed)));
}

Stage::Routine Assets::FetchVersions(Completed completed) {
  const std::string url = GetDownloadURL(Versions);
  LogFormat("DownloadVersions:{0}", url);
  std::error_code ignored;
  fs::create_directories(Stage::Paths::Current().cacheDir, ignored);
  const std::string file = GetDownloadedVersionsPath();
  auto request = Download(url, file);
  co_await request->Send();
  std::string error = request->error();
  if (error.empty()) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto versions = ::hoard::Versions::Read(bytes, /*outside=*/true);
    if (!in.is_open() || !versions) {
      // A damaged download must not replace a good manifest with an empty one.
      error = file + ": not a version manifest (" + (in.is_open() ? versions.error() : "cannot open") + ")";
      Stage::Log::Error(std::string(TAG) + error);
    } else {
      AssetService& s = Service();
      s.currentVersions = std::make_shared<::hoard::Versions>(std::move(*versions));
      ReloadVersions(*s.currentVersions);
      // Not stored as the installed version yet: the updater stores it once the manifest and
      // its bundles are in place, so a run killed mid-download leaves the true one.
      RemoveUnusedAssets();
    }
  }
  if (completed) completed(error);
  request->Dispose();
}

bool Assets::IsNew(const BundleRef& bundle) {
  AssetService& s = Service();
  if (s.buildinVersions && s.buildinVersions->Contains(bundle)) return false;
  const std::string path = s.updatePath + bundle.name;
  if (!UpdatedFileExists(path)) return true;
  return !SameCrcText(Stage::Prefs::Shared().GetString(path), bundle.crc);
}

// Returns copies, so the list stays usable after another manifest becomes current. It is empty
// while there is no manifest.
std::vector<BundleRef> Assets::GetNewFiles(std::string_view patchName) {
  std::vector<BundleRef> files;
  const auto& current = Service().currentVersions;
  if (!current) return files;
  for (const BundleRef* bundle : current->GetFiles(patchName))
    if (IsNew(*bundle)) files.push_back(*bundle);
  return files;
}

// Registers the batch with the service so that UpdateDownloaders advances it. Refused names are
// left out, and if none remain the result is null and nothing is registered.
std::shared_ptr<Downloader> Assets::MakeBatch(const std::vector<BundleRef>& bundles) {
  auto batch = std::make_shared<Downloader>();
  batch->verifyBy = Service().verifyBy;
  for (const auto& bundle : bundles)
    if (NameStaysInside(bundle))
      batch->AddDownload(GetDownloadURL(bundle.name), updatePath() + bundle.name, bundle.crc, bundle.len);
  if (batch->downloads().empty()) return nullptr;
  Service().Downloaders.push_back(batch);
  return batch;
}

bool Assets::DownloadAll(std::shared_ptr<Downloader>& handler) {
  handler = nullptr;
  const auto& current = Service().currentVersions;
  if (!current) return false;
  std::vector<BundleRef> bundles;
  for (const auto& bundle : current->bundles)
    if (IsNew(bundle)) bundles.push_back(bundle);
  if (bundles.empty()) return false;
  handler = MakeBatch(bundles);
  return handler != nullptr;
}

// Gathers the new bundles of the named patches into one batch. A patch whose stored version equals
// the current one is skipped without looking at its files. Bundles shared between patches are
// taken once, by name: patches holding {x, y} and {y, z} give x, y, z.
bool Assets::DownloadAll(const std::vector<std::string>& patches, std::shared_ptr<Downloader>& handler) {
  // In this mode the patch names are ignored, and no version is recorded for them.
  if (updateAll()) return DownloadAll(handler);
  handler = nullptr;
  const auto& current = Service().currentVersions;
  if (!current) return false;
  const std::string ver = current->ver;
  std::vector<BundleRef> bundles;
  for (const auto& patch : patches) {
    if (Stage::Prefs::Shared().GetString(patch) == ver) continue;
    for (auto& bundle : GetNewFiles(patch))
      if (std::none_of(bundles.begin(), bundles.end(), [&](const BundleRef& b) { return b.name == bundle.name; }))
        bundles.push_back(std::move(bundle));
  }
  if (bundles.empty()) return false;
  handler = MakeBatch(bundles);
  if (!handler) return false;
  // The version the batch was made for, even if another manifest arrives meanwhile.
  handler->onFinished.Add([patches, ver] {
    // Once this is stored, later calls skip these patches until a manifest with a different ver is
    // current.
    for (const auto& patch : patches) Stage::Prefs::Shared().SetString(patch, ver);
  });
  return true;
}

void Assets::UpdateDownloaders() {
  auto& batches = Service().Downloaders;
  for (std::size_t i = 0; i < batches.size();) {
    // This copy keeps the batch alive through its own callbacks and its removal from the list.
    // Walking by index matters too, since a callback that adds a batch may reallocate the vector.
    std::shared_ptr<Downloader> batch = batches[i];
    batch->Update();
    if (!batch->isDone) {
      ++i;
      continue;
    }
    // Callbacks may have added batches; this one is found again.
    const auto at = std::find(batches.begin(), batches.end(), batch);
    const auto index = static_cast<std::size_t>(at - batches.begin());
    LogFormat("RemoveDownloader:{0}", index);
    batch->MarkFinish();
    if (at != batches.end()) batches.erase(batches.begin() + static_cast<std::ptrdiff_t>(index));
    // Erasing moved the next batch into this position, so i does not advance. With [a, b, c] and b
    // done at index 1, c lands on 1 and is still updated in this pass.
    i = index;
  }
}

void Assets::Pause() {
  for (const auto& batch : Service().Downloaders) batch->Pause();
}

void Assets::UnPause() {
  for (const auto& batch : Service().Downloaders) batch->UnPause();
}

// Pausing comes first even when a connection exists, so a change from one network to another also
// passes through pause and resume. With no connection the batches stay paused.
void Assets::OnReachablityChanged(Stage::NetworkReachability reachability) {
  Pause();
  // Either kind of connection restarts the running downloads from their temporary files.
  if (reachability != Stage::NetworkReachability::NotReachable) UnPause();
}

}  // namespace hoard
