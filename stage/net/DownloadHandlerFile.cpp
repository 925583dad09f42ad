/*
 * Streams a body to disk, opening the file at the first chunk and settling the result in
 * TransferEnded. The first failure to open or write is kept in error_, which makes later chunks be
 * refused. When replacing, bytes reach the target's name only by a rename after a good close;
 * otherwise the partial file is removed, by TransferEnded or by the destructor if the transfer
 * never ended.
 */
#include "stage/net/DownloadHandlerFile.h"

#include <cerrno>
#include <cstring>

namespace Stage {

DownloadHandlerFile::DownloadHandlerFile(std::filesystem::path path, bool append)
    : path_(std::move(path)), append_(append) {}

DownloadHandlerFile::~DownloadHandlerFile() {
  if (finished_ || append_) return;
  // Aborted or disposed before the end: the partial replacement goes, the target stays.
  file_.reset();
  std::error_code ignored;
  std::filesystem::remove(writePath(), ignored);
}

std::filesystem::path DownloadHandlerFile::writePath() const {
  if (append_) return path_;
  auto part = path_;
  part += ".part";
  return part;
}

bool DownloadHandlerFile::Fail(std::string what) {
  error_ = std::move(what);
  return false;
}

bool DownloadHandlerFile::Open() {
  if (file_) return true;
  const auto target = writePath();
  file_.reset(std::fopen(target.c_str(), append_ ? "ab" : "wb"));
  if (!file_) return Fail("Cannot open file for writing: " + target.string() + ": " + std::strerror(errno));
  return true;
}

bool DownloadHandlerFile::ReceiveData(std::span<const std::uint8_t> data) {
  if (!error_.empty() || !Open()) return false;
  if (std::fwrite(data.data(), 1, data.size(), file_.get()) != data.size())
    return Fail("Cannot write file: " + writePath().string() + ": " + std::strerror(errno));
  written_ += data.size();
  return true;
}

bool DownloadHandlerFile::Close() {
  if (!file_) return true;
  const bool flushed = std::fflush(file_.get()) == 0;
  // Saved now because fclose may overwrite errno.
  const int flushError = errno;
  // fclose ends the stream even when it fails, so ownership is given up first; otherwise the
  // deleter would close it a second time.
  std::FILE* raw = file_.release();
  const bool closed = std::fclose(raw) == 0;
  if (!flushed || !closed)
    return Fail("Cannot write file: " + writePath().string() + ": " + std::strerror(flushed ? errno : flushError));
  return true;
}

bool DownloadHandlerFile::TransferEnded(bool succeeded) {
  finished_ = true;
  bool ok = error_.empty();
  // An empty successful body still makes (or keeps) the file.
  if (ok && succeeded && !file_) ok = Open();
  // Close stands first so that it runs even after an earlier failure. It must precede the rename,
  // since buffered bytes may only fail to reach the disk here.
  ok = Close() && ok;
  if (!append_) {
    std::error_code ec;
    if (ok && succeeded) {
      std::filesystem::rename(writePath(), path_, ec);
      if (ec) ok = Fail("Cannot replace file: " + path_.string() + ": " + ec.message());
    }
    if (!ok || !succeeded) std::filesystem::remove(writePath(), ec);
  }
  CompleteContent();
  return ok;
}

}  // namespace Stage
