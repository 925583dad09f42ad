#include "update/updater/Updater.h"

#include <algorithm>
#include <optional>

#include "assets/download/NetworkMonitor.h"
#include "assets/download/Utility.h"
#include "assets/service/Assets.h"
#include "framework/loading/StaticLoading.h"
#include "stage/log/Log.h"
#include "stage/prefs/Prefs.h"
#include "stage/time/Time.h"
#include "storage/files/FileUtility.h"
#include "ui/views/UIManager.h"
#include "update/config/LocalConfigManager.h"
#include "update/config/RemoteConfigManager.h"
#include "update/config/UpdateConfigManager.h"
#include "update/updater/InstallJournal.h"

namespace Game {
namespace fs = std::filesystem;
using Config::LocalConfigManager;
using Config::RemoteConfigManager;
using Config::UpdateConfigManager;
using Config::UpdateFileInfo;
using Gadget::StaticLoading;
using hoard::Assets;

namespace {

bool IsFile(const std::string& path) {
  std::error_code ignored;
  return fs::is_regular_file(path, ignored);
}

// The bootstrap starts the asset service in the same frame; its manifest arrives a frame or
// two later, and every step below needs it.
bool ServiceReady() { return Assets::development() || Assets::currentVersions() != nullptr; }

}  // namespace

void Updater::Reflect(Stage::TypeBuilder<Updater>& t) {
  t.Base<Stage::Behaviour>().Field("scene", &Updater::scene).Field("updateUrl", &Updater::updateUrl);
}

void RegisterUpdaterTypes() { (void)Stage::TypeOf<Updater>(); }

double Updater::Now() { return Stage::Time::realtimeSinceStartup(); }

void Updater::UDebug(std::string_view text) {
  Stage::Log::Info("<color=yellow>[Updater] " + std::string(text) + "</color>");
}

void Updater::Start() { StartRoutine(Run()); }

Stage::Routine Updater::Run() {
  if (!ServiceReady()) co_await Stage::WaitUntil{[] { return ServiceReady(); }};
  Begin();
}

void Updater::Begin() {
  _cancelled = false;
  _finished = false;
  _updateStatus = UpdateStatus::None;
  _lastRecordTime = Now();
  _begun = true;
  // A run killed while installing left its moves here. The service read its manifest before
  // they were finished: it takes the one they installed, so bundles and manifest agree, and
  // that one's version is the installed one.
  if (InstallJournal::Recover() && Assets::UseInstalledVersions())
    Stage::Prefs::Shared().SetString(Assets::KVersions, Assets::currentVersions()->ver);

  Stage::Ref<Updater> self(*this);
  _reachabilityToken =
      hoard::NetworkMonitor::Instance().onReachabilityChanged.Add([self](Stage::NetworkReachability reachability) {
        if (Updater* updater = self.get(); updater && !updater->_finished) updater->OnReachablityChanged(reachability);
      });
  // The view arrives frames later: it shows the progress reached by then.
  if (Framework::UI::UIManager::Instance())
    StaticLoading::Show([self] {
      if (const Updater* updater = self.get()) StaticLoading::SetProgress(updater->_progress);
    });

  using Framework::Utility::FileUtility;
  // A game without a local configuration (the demo) has no server to ask: no error for that.
  const bool configured = IsFile(FileUtility::GetFileRealPath(LocalConfigManager::CONFIG_PATH, true).value_or(""));
  if (configured || !updateUrl.empty()) LocalConfigManager::Initialize();
  const std::string server = !updateUrl.empty() ? updateUrl : configured ? LocalConfigManager::UpdateUrl() : "";
  const bool secure = server.starts_with("https://");
  if (secure) {
    RemoteConfigManager::Initialize(server);
    RemoteConfigManager::LoadRemoteConfig(
        [](bool ok) { UDebug(std::string("远端配置读取是否成功===>") + (ok ? "True" : "False")); });
  }

  if (Assets::development()) return OnCancelUpdate("开发者模式");
  if (server.empty()) return OnCancelUpdate("no content server is set: the game starts offline");
  // The scripts it downloads are run: their list and checksums come only over TLS.
  if (!secure) return OnCancelUpdate("the content server \"" + server + "\" is not an https:// address");

  const std::string downloadUrl = server + LocalConfigManager::Version() + "/";
  UpdateConfigManager::Instance().Release();
  UpdateConfigManager::Initialize(downloadUrl);
  ChangeUpdateStatus(UpdateStatus::CheckUpdateConfig);
  SetProgress(CHECK_UPDATE_PROGRESS);
  UpdateConfigManager::LoadConfig([self, downloadUrl](bool ok) {
    Updater* updater = self.get();
    if (!updater || updater->_finished) return;
    if (!ok) return updater->OnCancelUpdate("没有读取到 update.json 配置");
    UDebug("update.json 文件加载完成");
    Assets::downloadURL() = downloadUrl;
    updater->StartUpdate();
  });
}

void Updater::StartUpdate() {
  ChangeUpdateStatus(UpdateStatus::DownloadUpdate);
  DownloadFiles();
}

void Updater::ChangeUpdateStatus(UpdateStatus status) {
  _updateStatus = status;
  RecordTime();
}

void Updater::RecordTime() { _lastRecordTime = Now(); }

void Updater::SetProgress(float v) {
  _progress = v;
  StaticLoading::SetProgress(v);
}

void Updater::DownloadFiles() {
  struct ContentFile {
    std::optional<UpdateFileInfo> info;
    std::string_view name;  // on the server, and below the data root
  };
  const ContentFile files[] = {{UpdateConfigManager::MainInfo(), "main"},
                               {UpdateConfigManager::ConfigInfo(), "config"},
                               {UpdateConfigManager::CfgInfo(), "data/cfg"}};
  using Framework::Utility::FileUtility;
  _fileDownLoader->verifyBy = Assets::verifyBy();
  for (const auto& file : files) {
    if (!file.info) continue;
    const std::string local = FileUtility::GetFileRealPath(file.name, true).value_or("");
    if (IsFile(local)) {
      if (hoard::Utility::GetFileCRC32Hash(local) == file.info->crc) continue;
    } else {
      // Neither the data folder nor the shipped content has it: nothing to compare with.
      UDebug(std::string(file.name) + " is in neither content folder; downloading it");
    }
    _fileDownLoader->AddDownload(Assets::downloadURL() + std::string(file.name),
                                 FileUtility::RealDirRoot() + "/" + std::string(file.name), file.info->crc,
                                 file.info->len);
  }
  Stage::Ref<Updater> self(*this);
  _fileDownLoader->onUpdate.Add([self](std::int64_t position, std::int64_t size, float) {
    Updater* updater = self.get();
    if (!updater || updater->_finished || size <= 0) return;
    updater->SetProgress(CHECK_UPDATE_PROGRESS +
                         static_cast<float>(static_cast<double>(position) / static_cast<double>(size)) *
                             DOWNLOAD_UPDATE);
  });
  _fileDownLoader->onFinished.Add([self] {
    if (Updater* updater = self.get(); updater && !updater->_finished) updater->DownloadRes();
  });
  _fileDownLoader->onEveryFinished.Add([self] {
    if (Updater* updater = self.get(); updater && !updater->_finished) updater->RecordTime();
  });
  _fileDownLoader->Start();
  _fileBatchStarted = true;
}

void Updater::Update() {
  if (!_begun || _finished) return;
  if (_fileBatchStarted) _fileDownLoader->Update();
  if (_finished) return;  // the batch's callbacks ended the update
  if (_fileDownLoader->HasDownloadError) return OnCancelUpdate("下载时出现错误");
  if (Now() > _lastRecordTime + static_cast<double>(TOTAL_TIMEOUT))
    OnCancelUpdate("更新时间过长,强制取消更新,中断时处的状态" + std::string(NameOf(_updateStatus)));
}

void Updater::DownloadRes() {
  if (_finished) return;
  ChangeUpdateStatus(UpdateStatus::CheckVersion);
  SetProgress(CHECK_VERSION_PROGRESS);
  if (!UpdateConfigManager::CheckRes()) {
    UDebug("配置不需要更新资源文件");
    return OnComplete();
  }
  UDebug("开始下载version文件");
  _previousVersions = Assets::currentVersions();
  Stage::Ref<Updater> self(*this);
  Assets::DownloadVersions([self](const std::string& error) {
    Updater* updater = self.get();
    if (!updater) return;
    if (error.empty()) {
      updater->_versionsReplaced = true;
      updater->_downloadedVersion = Assets::currentVersions()->ver;
    }
    // Abandoned while the manifest travelled: the service has just made it current.
    if (updater->_finished) return updater->RestoreVersions();
    if (!error.empty()) {
      UDebug("下载version文件," + Assets::downloadURL() + ",error:" + error);
      return updater->OnCancelUpdate("没有读取到version文件");
    }
    updater->ChangeUpdateStatus(UpdateStatus::DownloadFiles);
    if (!Assets::DownloadAll(updater->_downloader)) {
      UDebug("没有需要更新的内容");
      return updater->OnComplete();
    }
    updater->_downloader->onUpdate.Add([self](std::int64_t position, std::int64_t size, float) {
      Updater* u = self.get();
      if (!u || u->_finished || size <= 0) return;
      u->SetProgress(CHECK_VERSION_PROGRESS +
                     static_cast<float>(static_cast<double>(position) / static_cast<double>(size)) * DOWNLOAD_FILES);
    });
    updater->_downloader->onFinished.Add([self] {
      if (Updater* u = self.get(); u && !u->_finished) u->OnComplete();
    });
    updater->_downloader->Start();
    UDebug("开始下载更新");
  });
}

void Updater::OnReachablityChanged(Stage::NetworkReachability reachability) {
  _fileDownLoader->Pause();
  // Either kind of connection restarts the running downloads from their temporary files.
  if (reachability != Stage::NetworkReachability::NotReachable) _fileDownLoader->UnPause();
}

void Updater::StopWatchingNetwork() {
  if (auto* monitor = hoard::NetworkMonitor::Existing(); monitor && _reachabilityToken)
    monitor->onReachabilityChanged.Remove(_reachabilityToken);
  _reachabilityToken = 0;
}

void Updater::OnComplete() {
  if (_finished) return;
  _finished = true;
  StopWatchingNetwork();
  UDebug("更新完成");
  Install();
  SetProgress(1);
  LoadNextScene();
}

void Updater::Install() {
  std::vector<InstallMove> moves;
  auto add = [&moves](const hoard::Downloader& batch) {
    for (const auto& download : batch.wait4Copy())
      moves.push_back({download->tempPath(), download->filename, download->hash});
  };
  add(*_fileDownLoader);
  if (_downloader) add(*_downloader);
  // The server manifest goes last, beside the bundles it lists, so that a start without the
  // network finds the content this update installed.
  std::optional<InstallMove> manifest;
  if (_versionsReplaced) {
    const std::string downloaded = Assets::GetDownloadedVersionsPath();
    if (IsFile(downloaded))
      manifest =
          InstallMove{downloaded, Assets::GetInstalledVersionsPath(), hoard::Utility::GetFileCRC32Hash(downloaded)};
    else
      Stage::Log::Error("[Updater] the downloaded manifest " + downloaded + " is gone; it is not installed");
  }
  if (manifest) moves.push_back(*manifest);
  if (moves.empty()) return;
  if (auto error = InstallJournal::Begin(moves); !error.empty())
    Stage::Log::Error("[Updater] cannot write the install journal: " + error);
  // The bundles too, now rather than after this callback: one journal covers both.
  _fileDownLoader->MarkFinish();
  if (_downloader) _downloader->MarkFinish();
  if (manifest && InstallJournal::Place(manifest->temp, manifest->target)) {
    std::error_code ignored;
    fs::remove(manifest->temp, ignored);
    // Only now: the next start's test for a newer shipped content reads it, and an update cut
    // short must not pass for installed there.
    Stage::Prefs::Shared().SetString(Assets::KVersions, _downloadedVersion);
  }
  InstallJournal::End();
}

void Updater::OnCancelUpdate(const std::string& msg) {
  UDebug(msg + "，取消更新");
  if (_finished) return;
  _finished = true;
  _cancelled = true;
  StopWatchingNetwork();
  DropBundleBatch();
  _fileDownLoader->Clear();
  RestoreVersions();
  SetProgress(1);
  LoadNextScene();
}

void Updater::DropBundleBatch() {
  if (!_downloader) return;
  // Cleared and left to the service, the batch would report itself finished on its next
  // advance and copy the bundles verified so far into place. Its temporary files stay for
  // the next start, which resumes them.
  _downloader->Clear();
  auto& batches = Assets::Downloaders();
  batches.erase(std::remove(batches.begin(), batches.end(), _downloader), batches.end());
  _downloader.reset();
}

void Updater::RestoreVersions() {
  if (!_versionsReplaced || !_previousVersions) return;
  _versionsReplaced = false;
  Assets::currentVersions() = _previousVersions;
  Assets::ReloadVersions(*_previousVersions);
}

void Updater::LoadNextScene() {
  if (scene.empty()) {
    Stage::Log::Error("[Updater] no scene is set to load after the update");
    return;
  }
  (void)Assets::LoadSceneAsync(scene, false);
}

void Updater::OnDestroy() {
  StopWatchingNetwork();
  if (!_begun || _finished) return;
  // Gone mid-way (another scene was loaded): a half update is not installed.
  _finished = true;
  _cancelled = true;
  DropBundleBatch();
  _fileDownLoader->Clear();
  RestoreVersions();
}

}  // namespace Game
