#pragma once
// The component of the start-up scene that brings the content up to date before play: the
// update configuration of the app's content version, the changed content files ("main",
// "config", "data/cfg"), the server manifest and every changed bundle, with the loading bar
// moving through fixed ranges; then it loads the next scene. It gives up and loads the next
// scene anyway when a step fails or 30 seconds pass without progress.
#include <memory>
#include <string>
#include <string_view>

#include "assets/download/Downloader.h"
#include "assets/manifest/Versions.h"
#include "stage/core/Behaviour.h"
#include "stage/core/Event.h"
#include "stage/net/NetworkReachability.h"
#include "stage/routine/Routine.h"
#include "update/updater/UpdateStatus.h"

namespace Game {

class Updater final : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "Game.Updater";
  static void Reflect(Stage::TypeBuilder<Updater>& t);

  static constexpr float TOTAL_TIMEOUT = 30.0f;
  static constexpr float CHECK_UPDATE_PROGRESS = 0.1f;
  static constexpr float DOWNLOAD_UPDATE = 0.2f;
  static constexpr float CHECK_VERSION_PROGRESS = 0.4f;
  static constexpr float DOWNLOAD_FILES = 0.6f;

  // The scene loaded when the update ends, handed unchanged to the asset service.
  std::string scene;
  // The content server's HTTPS folder; empty takes the local configuration's "update_url".
  // With neither the game starts offline at once.
  std::string updateUrl;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void StartUpdate();
  void ChangeUpdateStatus(UpdateStatus status);
  void DownloadFiles();
  void DownloadRes();
  void OnComplete();
  void OnCancelUpdate(const std::string& msg);
  // The content-file batch pauses and resumes with the network as the bundle batches do.
  void OnReachablityChanged(Stage::NetworkReachability reachability);
  static void UDebug(std::string_view text);

  [[nodiscard]] UpdateStatus status() const { return _updateStatus; }
  [[nodiscard]] bool cancelled() const { return _cancelled; }
  // Completed or cancelled: nothing of this update runs any more.
  [[nodiscard]] bool finished() const { return _finished; }
  // The loading bar's target.
  [[nodiscard]] float progress() const { return _progress; }
  [[nodiscard]] const hoard::Downloader& fileDownLoader() const { return *_fileDownLoader; }
  [[nodiscard]] const std::shared_ptr<hoard::Downloader>& downloader() const { return _downloader; }

 private:
  Stage::Routine Run();
  void Begin();
  void SetProgress(float v);
  void RecordTime();
  void Install();
  void DropBundleBatch();
  void RestoreVersions();
  void LoadNextScene();
  void StopWatchingNetwork();
  [[nodiscard]] static double Now();

  UpdateStatus _updateStatus = UpdateStatus::None;
  std::shared_ptr<hoard::Downloader> _downloader;
  std::unique_ptr<hoard::Downloader> _fileDownLoader = std::make_unique<hoard::Downloader>();
  bool _cancelled = false;
  // Set by completion and by cancellation, and checked by every callback and by Update: a
  // late answer (the manifest after the time-out, a bundle batch after the cancellation)
  // starts nothing, installs nothing and does not load the scene again.
  bool _finished = false;
  bool _begun = false;
  bool _fileBatchStarted = false;
  double _lastRecordTime = 0;
  float _progress = 0;
  // The manifest before the server's was made current, put back when the update is abandoned
  // after it arrived.
  std::shared_ptr<hoard::Versions> _previousVersions;
  bool _versionsReplaced = false;
  // The server manifest's version, stored as installed once that manifest is in place.
  std::string _downloadedVersion;
  Stage::Event<Stage::NetworkReachability>::Token _reachabilityToken = 0;
};

// Makes the updater known by name to scene files.
void RegisterUpdaterTypes();

}  // namespace Game
