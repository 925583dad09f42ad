#include "assets/download/Downloader.h"

#include <algorithm>
#include <filesystem>

#include "assets/download/Utility.h"
#include "stage/log/Log.h"
#include "stage/time/Time.h"
#include "util/format/Format.h"

namespace hoard {
using Framework::Utility::Format;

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
  _prepared.insert(_prepared.end(), _downloads.begin(), _downloads.end());
}

void Downloader::Update() {
  if (_paused || isDone) return;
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
    if (it == _prepared.end()) return;
    DownloadPtr download = *it;
    _prepared.erase(it);
    download->Start();
    Stage::Log::Info("Start Download:" + download->url);
    _progressing.push_back(std::move(download));
  }
}

void Downloader::VerifyFinished() {
  for (std::size_t i = 0; i < _progressing.size();) {
    DownloadPtr download = _progressing[i];
    if (!download->isFinished) {
      ++i;
      continue;
    }
    bool good = download->error.empty();
    if (good) {
      download->Finish();
      good = download->IsValid();
    }
    if (good) {
      _progressing.erase(_progressing.begin() + static_cast<std::ptrdiff_t>(i));
      download->KeepTempFileForCopy();
      _wait4Copy.push_back(download);
      onEveryFinished();
      ++_index;
      Stage::Log::Info("Finish Download：" + download->url);
      continue;
    }
    Stage::Log::Error(Format("Download Error:{0}, {1}", download->url, download->error));
    download->Cancel(false);
    download->Start();
    CheckError();
    Stage::Log::Info("Retry Download：" + download->url);
    ++i;
  }
}

void Downloader::Report() {
  const double now = Now();
  const double elapsed = now - _startTime - _lastTime;
  if (elapsed < static_cast<double>(sampleTime)) return;
  speed = static_cast<float>(static_cast<double>(position - _lastSize) / elapsed);
  onUpdate(position, size, speed);
  _lastTime = now - _startTime;
  _lastSize = position;
}

void Downloader::Pause() {
  if (_paused) return;
  for (const auto& download : _progressing) download->Cancel(true);
  _paused = true;
}

void Downloader::UnPause() {
  if (!_paused) return;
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
    download->Cancel(true);
    download->ReleaseTempFile();
  }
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

void Downloader::CheckError() {
  --retryCount;
  if (retryCount <= 0) HasDownloadError = true;
}

std::int64_t Downloader::GetDownloadSize() const {
  std::int64_t fetched = size;
  for (const auto& download : _downloads) fetched += download->position - download->len;
  return fetched;
}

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
