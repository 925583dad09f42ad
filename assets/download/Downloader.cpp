/*
 * Drives a batch by moving each download from `_prepared` to `_progressing` to `_wait4Copy`, while
 * `_downloads` keeps them all for the totals. The owner adds downloads, calls Start, then Update
 * until `isDone`, and MarkFinish to place the files. A failed download stays in `_progressing` and
 * keeps its slot; its wait and its error count live in `_retries`, keyed by the download's
 * address.
 */
#include "assets/download/Downloader.h"

#include <algorithm>
#include <filesystem>

#include "assets/download/Utility.h"
#include "stage/log/Log.h"
#include "stage/time/Time.h"
#include "util/format/Format.h"

namespace hoard {
using Framework::Utility::Format;

Downloader::~Downloader() {
  for (const auto& download : _downloads)
    if (auto it = _retries.find(download.get()); it != _retries.end()) LogRepeats(*download, it->second);
}

void Downloader::AddDownload(const std::string& url, const std::string& filename, const std::string& hash,
                             std::int64_t len) {
  if (!Utility::IsCrcText(hash)) {
    Stage::Log::Error(Format("Download refused: \"{0}\" is not a CRC text ({1})", hash, url));
    return;
  }
  auto download = std::make_shared<Download>(url, filename, hash, len);
  download->verifyBy = verifyBy;
  std::error_code missing;
  const auto held = std::filesystem::file_size(download->tempPath(), missing);
  // On failure file_size returns the largest value, not 0, hence the test. With `len` 1000 and 400
  // bytes held, `size` grows by 600.
  size += len - (missing ? 0 : static_cast<std::int64_t>(held));
  _downloads.push_back(std::move(download));
}

void Downloader::Start() {
  HasDownloadError = false;
  _index = 0;
  retryCount = 3;
  _lastSize = 0;
  _startTime = Now();
  _lastTime = 0;
  isDone = false;
  // Queues what has been added so far, so AddDownload has to come before Start.
  _prepared.insert(_prepared.end(), _downloads.begin(), _downloads.end());
}

// Starting comes before verifying, so a file that is already complete can be verified in the same
// call. A slot freed by verification is filled at the next Update. An empty batch finishes at
// once.
void Downloader::Update() {
  if (_paused || isDone) return;
  RestartDue();
  StartPrepared();
  VerifyFinished();
  if (!isDone && _index == static_cast<std::int32_t>(_downloads.size())) Finish();
  position = GetDownloadSize();
  Report();
}

void Downloader::StartPrepared() {
  while (static_cast<std::int32_t>(_progressing.size()) < maxDownloads && !_prepared.empty()) {
    // A download whose temporary file another download is writing waits for it.
    auto it = std::find_if(_prepared.begin(), _prepared.end(), [](const DownloadPtr& d) { return d->ClaimTempFile(); });
    // The search claims the file as it tests, and stops at the first success, so one claim at most
    // is taken per pass. With none to be had, the next Update tries again.
    if (it == _prepared.end()) return;
    DownloadPtr download = *it;
    _prepared.erase(it);
    download->Start();
    Stage::Log::Info("Start Download:" + download->url);
    _progressing.push_back(std::move(download));
  }
}

void Downloader::RestartDue() {
  const double now = Now();
  for (const auto& download : _progressing) {
    auto it = _retries.find(download.get());
    if (it == _retries.end() || !it->second.waiting || it->second.at > now) continue;
    // Cleared along with the restart; otherwise the download would start anew on each Update and
    // never be verified.
    it->second.waiting = false;
    download->Start();
    // Quiet while the same error keeps coming back, like the error log in Failed.
    if (it->second.repeats == 0) Stage::Log::Info("Retry Download：" + download->url);
  }
}

void Downloader::VerifyFinished() {
  for (std::size_t i = 0; i < _progressing.size();) {
    DownloadPtr download = _progressing[i];
    // A failed download keeps `isFinished` set until its next Start. Without the waiting test it
    // would fail again on each Update.
    if (!download->isFinished || IsWaitingToRetry(*download)) {
      ++i;
      continue;
    }
    // An error present before Finish comes from Start, which could not open the file; there is
    // nothing to verify then.
    bool good = download->error.empty();
    if (good) {
      download->Finish();
      good = download->IsValid();
    }
    if (good) {
      if (auto it = _retries.find(download.get()); it != _retries.end()) {
        LogRepeats(*download, it->second);
        _retries.erase(it);
      }
      _progressing.erase(_progressing.begin() + static_cast<std::ptrdiff_t>(i));
      download->KeepTempFileForCopy();
      _wait4Copy.push_back(download);
      onEveryFinished();
      ++_index;
      Stage::Log::Info("Finish Download：" + download->url);
      // The erase moved the next download to index `i`, so `i` stays.
      continue;
    }
    Failed(download);
    ++i;
  }
}

void Downloader::Failed(const DownloadPtr& download) {
  Retry& retry = _retries[download.get()];
  // A server that is down fails every attempt alike: said once, then counted.
  if (download->error == retry.loggedError) {
    ++retry.repeats;
  } else {
    // Reports the count for the previous error before `loggedError` is overwritten.
    LogRepeats(*download, retry);
    Stage::Log::Error(Format("Download Error:{0}, {1}", download->url, download->error));
    retry.loggedError = download->error;
  }
  // Deletes the partial file: resuming would only append to bytes that may be the bad ones.
  download->Cancel(false);
  download->position = 0;  // the temporary file is gone
  ++retry.failures;
  retry.waiting = true;
  // Uses the count already raised, so the first failure waits 0.5 seconds.
  retry.at = Now() + RetryDelay(retry.failures);
  CheckError();
}

void Downloader::LogRepeats(const Download& download, Retry& retry) {
  if (retry.repeats == 0) return;
  Stage::Log::Error(
      Format("Download Error:{0}, {1} (again {2} more times)", download.url, retry.loggedError, retry.repeats));
  retry.repeats = 0;
}

// Failures 1 to 5 give 0.5, 1, 2, 4 and 8 seconds, and later ones stay at 8. The loop ends at the
// cap, so a high count costs no extra steps.
double Downloader::RetryDelay(int failures) {
  double delay = kFirstRetryDelay;
  for (int i = 1; i < failures && delay < kLongestRetryDelay; ++i) delay *= 2;
  return std::min(delay, kLongestRetryDelay);
}

bool Downloader::IsWaitingToRetry(const Download& download) const {
  auto it = _retries.find(&download);
  return it != _retries.end() && it->second.waiting;
}

void Downloader::Report() {
  const double now = Now();
  // `_lastTime` is counted from `_startTime`, so this is the time since the last report. A
  // positive `sampleTime` also keeps the division below from dividing by zero.
  const double elapsed = now - _startTime - _lastTime;
  if (elapsed < static_cast<double>(sampleTime)) return;
  speed = static_cast<float>(static_cast<double>(position - _lastSize) / elapsed);
  onUpdate(position, size, speed);
  _lastTime = now - _startTime;
  _lastSize = position;
}

void Downloader::Pause() {
  if (_paused) return;
  // Keeps the partial files and the claims on them, so UnPause can resume where each transfer
  // stopped.
  for (const auto& download : _progressing) download->Cancel(true);
  _paused = true;
}

void Downloader::UnPause() {
  if (!_paused) return;
  // The network is back: downloads waiting after a failure try again now.
  for (auto& [download, retry] : _retries) retry.waiting = false;
  // The waiting flags are off by now, so RestartDue will not start these a second time.
  for (const auto& download : _progressing) download->Start();
  _paused = false;
}

void Downloader::Clear() {
  _index = 0;
  _startTime = 0;
  _lastTime = 0;
  _lastSize = 0;
  size = 0;
  position = 0;
  for (const auto& download : _progressing) {
    // Partial files stay on disk for a later batch to resume. Only started downloads hold a claim,
    // so `_prepared` needs no release. `_wait4Copy` is left as it is, and MarkFinish can still
    // place those files.
    download->Cancel(true);
    download->ReleaseTempFile();
    if (auto it = _retries.find(download.get()); it != _retries.end()) LogRepeats(*download, it->second);
  }
  _retries.clear();
  _progressing.clear();
  _prepared.clear();
  _downloads.clear();
}

void Downloader::MarkFinish() {
  for (const auto& download : _wait4Copy) download->Copy();
  _wait4Copy.clear();
}

void Downloader::Finish() {
  onFinished();
  isDone = true;
}

// From 3 the count goes 2, 1, 0, and the third failure raises the flag. The flag does not stop the
// retries.
void Downloader::CheckError() {
  if (retryCount > 0) --retryCount;
  if (retryCount <= 0) HasDownloadError = true;
}

// Each download contributes `position - len`. With `len` 1000 and 400 bytes held at the start,
// `size` is 600: once started the sum is 600 + 400 - 1000 = 0, and at the end it is 600.
std::int64_t Downloader::GetDownloadSize() const {
  std::int64_t fetched = size;
  for (const auto& download : _downloads) fetched += download->position - download->len;
  return fetched;
}

// Units are powers of 1024: 1536 is shown as 1.5 KB/s.
std::string Downloader::GetDisplaySpeed(float downloadSpeed) {
  if (downloadSpeed >= 1048576) return Format("{0:f2}MB/s", downloadSpeed / 1048576);
  if (downloadSpeed >= 1024) return Format("{0:f2}KB/s", downloadSpeed / 1024);
  return Format("{0:f2}B/s", downloadSpeed);
}

std::string Downloader::GetDisplaySize(std::int64_t downloadSize) {
  if (downloadSize >= 1048576) return Format("{0:f2}MB", static_cast<float>(downloadSize) / 1048576);
  if (downloadSize >= 1024) return Format("{0:f2}KB", downloadSize / 1024);
  return Format("{0:f2}B", downloadSize);
}

double Downloader::Now() { return Stage::Time::realtimeSinceStartup(); }

}  // namespace hoard
