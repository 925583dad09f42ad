#pragma once
// One download batch: runs up to `maxDownloads` downloads at a time, verifies each when its
// transfer ends (restarting it from scratch when verification fails), reports progress once
// per `sampleTime`, and copies every verified file to its final place only at MarkFinish.
// Advanced once per frame by its owner.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "assets/download/Download.h"
#include "stage/core/Event.h"

namespace hoard {

class Downloader {
 public:
  static constexpr float BYTES_2_MB = 9.5367431640625e-07f;

  // A failed attempt waits before the next one, on the frame clock: the first wait, doubled
  // after each failure in a row, up to the longest.
  static constexpr double kFirstRetryDelay = 0.5;
  static constexpr double kLongestRetryDelay = 8;

  Downloader() = default;
  ~Downloader();
  Downloader(const Downloader&) = delete;
  Downloader& operator=(const Downloader&) = delete;

  std::int32_t maxDownloads = 3;
  std::int32_t retryCount = 3;  // counts down to 0 and stays there
  // How the downloads added from now on are verified (the asset service's setting).
  VerifyBy verifyBy = VerifyBy::CRC;
  // Verification has failed three times in this batch (all its downloads counted together).
  bool HasDownloadError = false;

  Stage::Event<std::int64_t, std::int64_t, float> onUpdate;  // position, size, speed
  Stage::Event<> onFinished;                                 // every download verified
  Stage::Event<> onEveryFinished;                            // one download verified

  bool isDone = false;
  std::int64_t size = 0;      // bytes still to fetch when the downloads were added
  std::int64_t position = 0;  // bytes fetched in this batch so far
  float speed = 0;            // bytes per second over the last report interval
  float sampleTime = 1;

  // Appends a download; `size` grows by `len` minus what its temporary file already holds.
  // A hash that is not a CRC text would name a file outside the temporary folder: refused
  // with a logged error, nothing is added.
  void AddDownload(const std::string& url, const std::string& filename, const std::string& hash, std::int64_t len);
  void Start();
  void Update();
  void Pause();
  void UnPause();
  void Clear();
  void MarkFinish();
  void Finish();
  void CheckError();
  [[nodiscard]] std::int64_t GetDownloadSize() const;

  // Seconds a download waits after its `failures`-th failure in a row (1, 2, …).
  [[nodiscard]] static double RetryDelay(int failures);
  // Whether a failed download is waiting for its next attempt.
  [[nodiscard]] bool IsWaitingToRetry(const Download& download) const;

  [[nodiscard]] static std::string GetDisplaySpeed(float downloadSpeed);
  [[nodiscard]] static std::string GetDisplaySize(std::int64_t downloadSize);

  // The lists, in order of adding: every download, not yet started, started and not yet
  // verified, verified and waiting for MarkFinish.
  [[nodiscard]] const std::vector<DownloadPtr>& downloads() const { return _downloads; }
  [[nodiscard]] const std::vector<DownloadPtr>& prepared() const { return _prepared; }
  [[nodiscard]] const std::vector<DownloadPtr>& progressing() const { return _progressing; }
  [[nodiscard]] const std::vector<DownloadPtr>& wait4Copy() const { return _wait4Copy; }
  [[nodiscard]] bool paused() const { return _paused; }
  [[nodiscard]] std::int32_t index() const { return _index; }

 private:
  struct Retry {
    int failures = 0;  // in a row
    bool waiting = false;
    double at = 0;  // when the next attempt starts
    // The error last logged, and how often it came again since without being logged.
    std::string loggedError;
    int repeats = 0;
  };

  [[nodiscard]] static double Now();
  void StartPrepared();
  void RestartDue();
  void VerifyFinished();
  void Failed(const DownloadPtr& download);
  // Logs how often the error last logged for `download` came again unlogged.
  static void LogRepeats(const Download& download, Retry& retry);
  void Report();

  std::vector<DownloadPtr> _downloads;
  std::vector<DownloadPtr> _prepared;
  std::vector<DownloadPtr> _progressing;
  std::vector<DownloadPtr> _wait4Copy;
  std::unordered_map<const Download*, Retry> _retries;
  std::int32_t _index = 0;
  double _startTime = 0;
  double _lastTime = 0;
  std::int64_t _lastSize = 0;
  bool _paused = false;
};

}  // namespace hoard
