/*
 * Carries one file from its URL through a temporary file to its final path. Start opens the
 * temporary file and requests the bytes it lacks, the request's handler appends them through
 * Write, and Finish records the outcome and closes both. IsValid then checks the file on disk and
 * Copy puts it in place. Downloads with the same hash share a temporary file, so a common table of
 * writers and keepers decides who may write it and when it may be moved or deleted.
 */
#include "assets/download/Download.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "assets/download/DownloadHandler.h"
#include "assets/download/TempFiles.h"
#include "assets/download/Utility.h"
#include "stage/log/Log.h"
#include "stage/paths/Paths.h"
#include "stage/prefs/Prefs.h"
#include "util/format/Format.h"

namespace hoard {
namespace fs = std::filesystem;
using Framework::Utility::Format;

namespace {

bool IsFile(const std::string& path) {
  std::error_code ignored;
  return fs::is_regular_file(path, ignored);
}

}  // namespace

Download::Download(std::string url_, std::string filename_, std::string hash_, std::int64_t len_)
    : url(std::move(url_)), filename(std::move(filename_)), hash(std::move(hash_)), len(len_) {}

// The shared table can outlive this object and holds plain pointers to it, so both entries must be
// taken out here.
Download::~Download() {
  CloseStream();
  DisposeRequest();
  ReleaseTempFile();
  DropKeep();
}

// A folder that cannot be made is not reported here; opening the file in Start then fails and sets
// the error.
std::string Download::tempPath() const {
  const fs::path folder = Stage::Paths::Current().cacheDir;
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  return folder.string() + "/" + hash;
}

void Download::Start() {
  error.clear();
  isFinished = false;
  canceled = false;
  // The old request ends before the file is reopened, so its handler cannot append to the new
  // stream.
  DisposeRequest();
  CloseStream();
  const std::string path = tempPath();
  // Append mode creates a missing file and keeps the bytes an earlier attempt left.
  _stream.reset(std::fopen(path.c_str(), "ab"));
  if (!_stream) {
    // Reported as the attempt's error, so the batch does not take the missing file as good.
    error = "cannot open the temporary file " + path;
    position = 0;
    isFinished = true;
    return;
  }
  // Where an append stream stands before its first write depends on the platform, so the end is
  // sought explicitly to learn the size.
  std::fseek(_stream.get(), 0, SEEK_END);
  position = static_cast<std::int64_t>(std::ftell(_stream.get()));
  // With 400 of 1000 bytes held, the header reads "bytes=400-" and the transfer continues from
  // there.
  if (position < len) {
    _request = std::make_unique<Stage::WebRequest>(url, "GET", std::make_unique<DownloadHandler>(*this));
    _request->SetRequestHeader("Range", "bytes=" + std::to_string(position) + "-");
    _request->Send();
  } else {
    isFinished = true;  // already complete; the file stays open until Finish
  }
}

void Download::Cancel(bool save) {
  CloseStream();
  if (!save) {
    std::error_code ignored;
    fs::remove(tempPath(), ignored);
  }
  // Set before the request is aborted, so whatever the abort triggers already sees the download as
  // cancelled.
  canceled = true;
  DisposeRequest();
}

// Fetches everything again from byte 0, unlike Pause and UnPause, which keep the bytes held.
void Download::Retry() {
  Cancel(false);
  Start();
}

bool Download::Write(std::span<const std::uint8_t> buffer, std::size_t index, std::size_t length) {
  // Checking index first keeps the subtraction from wrapping: with 10 bytes and index 4, a length
  // of 7 exceeds the 6 left and is refused.
  if (!_stream || index > buffer.size() || length > buffer.size() - index) return false;
  if (std::fwrite(buffer.data() + index, 1, length, _stream.get()) != length) return false;
  position += static_cast<std::int64_t>(length);
  return true;
}

void Download::Finish() {
  // Without a request, as after a failed open in Start, the error already set is left alone.
  if (_request && _request->isDone()) {
    if (_request->isHttpError())
      error = Format("Error downloading [{0}]: [{1}] [{2}]", url, _request->responseCode(), _request->error());
    else if (!_request->error().empty())
      error = Format("Error downloading [{0}]: [{1}]", url, _request->error());
  }
  CloseStream();
  DisposeRequest();
}

// Reads the file by path, so the stream has to be closed first or bytes still buffered would be
// missing from the length.
bool Download::IsValid() {
  const std::string path = tempPath();
  // Nothing to place: the attempt failed (the file was removed while the transfer ran).
  if (!IsFile(path)) {
    error = Format("the temporary file {0} is missing", path);
    return false;
  }
  std::error_code failed;
  const auto actual = fs::file_size(path, failed);
  if (failed || static_cast<std::int64_t>(actual) != len) {
    error = Format("文件长度校验不通过，期望值:{0}，实际值:{1}", len, failed ? std::uintmax_t{0} : actual);
    return false;
  }
  // The CRC reads the whole file, so it comes after the cheap length check.
  if (verifyBy == VerifyBy::CRC) {
    const std::string crc = Utility::GetFileCRC32Hash(path);
    if (!Utility::VerifyCrc32Hash(crc, hash)) {
      error = Format("文件hash校验不通过，期望值:{0}，实际值:{1}", hash, crc);
      return false;
    }
  }
  return true;
}

bool Download::Copy() {
  const std::string temp = tempPath();
  if (IsFile(temp)) {
    std::error_code failed;
    const fs::path target(filename);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), failed);
    // The file appears whole or not at all: readers of the old file keep reading it.
    bool placed = false;
    // A rename takes the temporary file away, so it is allowed only when no other download writes
    // or keeps it.
    if (!TempFileNeededByOthers()) {
      fs::rename(temp, target, failed);
      placed = !failed;
    }
    // Also taken when the rename failed, as it does between file systems. The sibling lies in the
    // target's folder, so the last rename stays within one file system.
    if (!placed) {
      const std::string sibling = filename + ".copying";
      failed.clear();
      fs::copy_file(temp, sibling, fs::copy_options::overwrite_existing, failed);
      if (!failed) fs::rename(sibling, target, failed);
      if (failed) {
        Stage::Log::Error("Copy Download: cannot place " + filename + ": " + failed.message());
        fs::remove(sibling, failed);
        return false;
      }
      if (!TempFileNeededByOthers()) fs::remove(temp, failed);
    }
    // Stored only after the file is in place, so the hash kept under this name describes what was
    // placed.
    Stage::Prefs::Shared().SetString(filename, hash);
  }
  // A failed copy returns earlier and keeps its entry, which protects the temporary file for
  // another try.
  DropKeep();
  return true;
}

void Download::CloseStream() { _stream.reset(); }

void Download::DisposeRequest() {
  if (!_request) return;
  _request->Abort();
  _request->Dispose();
  _request.reset();
}

std::string Download::ToString() const { return Format("{0}, size:{1}, hash:{2}", url, len, hash); }

// Lower case makes hashes that differ only in case share one entry. The key is rebuilt on each
// use, so hash and cache folder must not change while an entry is held.
std::string Download::TempKey() const {
  std::string key = tempPath();
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return key;
}

bool Download::ClaimTempFile() {
  if (!_use) _use = Stage::App::Current().Module<TempFiles>().use;
  const std::string key = TempKey();
  // An existing entry is left as it is, so claiming again succeeds for the holder and fails for
  // others.
  auto [it, added] = _use->writers.try_emplace(key, this);
  return added || it->second == this;
}

void Download::ReleaseTempFile() {
  if (!_use) return;
  const std::string key = TempKey();
  if (auto it = _use->writers.find(key); it != _use->writers.end() && it->second == this) _use->writers.erase(it);
}

// Giving up the write claim lets a waiting download of the same content have its turn, while the
// keeper entry, added at most once, stops others from removing the file.
void Download::KeepTempFileForCopy() {
  ReleaseTempFile();
  if (!_use) _use = Stage::App::Current().Module<TempFiles>().use;
  const std::string key = TempKey();
  auto [first, last] = _use->keepers.equal_range(key);
  if (std::none_of(first, last, [&](const auto& entry) { return entry.second == this; }))
    _use->keepers.emplace(key, this);
}

void Download::DropKeep() {
  if (!_use) return;
  auto [first, last] = _use->keepers.equal_range(TempKey());
  for (auto it = first; it != last; ++it)
    if (it->second == this) {
      // Erasing invalidates the iterator, so the loop must end here.
      _use->keepers.erase(it);
      return;
    }
}

bool Download::TempFileNeededByOthers() const {
  if (!_use) return false;
  const std::string key = TempKey();
  if (auto it = _use->writers.find(key); it != _use->writers.end() && it->second != this) return true;
  auto [first, last] = _use->keepers.equal_range(key);
  return std::any_of(first, last, [&](const auto& entry) { return entry.second != this; });
}

}  // namespace hoard
