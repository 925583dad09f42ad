/*
 * Implements the memory and file streams and the read loop they share. A FileStream owns its
 * descriptor and keeps its own position, passing it to pread and pwrite, so the kernel's file
 * offset is not used and Seek makes no system call. Failed system calls surface as FileError with
 * the path and the errno text.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "storage/files/FileStream.h"
#include "storage/files/MemoryStream.h"

namespace Framework::Utility {

std::size_t Stream::ReadFull(std::span<std::uint8_t> buffer) {
  std::size_t total = 0;
  while (total < buffer.size()) {
    const std::size_t n = Read(buffer.subspan(total));
    // A short read is not the end; only 0 is, so the loop goes on until then.
    if (n == 0) break;
    total += n;
  }
  return total;
}

std::size_t MemoryStream::Read(std::span<std::uint8_t> buffer) {
  if (position_ >= bytes_.size()) return 0;
  const auto available = bytes_.size() - static_cast<std::size_t>(position_);
  const auto n = std::min(available, buffer.size());
  std::memcpy(buffer.data(), bytes_.data() + position_, n);
  position_ += n;
  return n;
}

void MemoryStream::Write(std::span<const std::uint8_t> data) {
  const auto end = static_cast<std::size_t>(position_) + data.size();
  // Writing past the end fills the gap with zeros: 3 bytes held, position 5 and 2 bytes written
  // give 7, with bytes 3 and 4 zero.
  if (end > bytes_.size()) bytes_.resize(end);
  if (!data.empty()) std::memcpy(bytes_.data() + position_, data.data(), data.size());
  position_ = end;
}

std::unique_ptr<FileStream> FileStream::OpenRead(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileError("cannot open " + path.string() + ": " + std::strerror(errno));
  return std::unique_ptr<FileStream>(new FileStream(fd, path));
}

std::unique_ptr<FileStream> FileStream::Create(const std::filesystem::path& path) {
  // Opened for writing only, and an existing file is emptied at once.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw FileError("cannot create " + path.string() + ": " + std::strerror(errno));
  return std::unique_ptr<FileStream>(new FileStream(fd, path));
}

FileStream::~FileStream() { ::close(fd_); }

// Reads errno, so call it straight after the failed call.
void FileStream::Fail(const char* what) const {
  throw FileError(std::string(what) + " " + path_.string() + ": " + std::strerror(errno));
}

std::size_t FileStream::Read(std::span<std::uint8_t> buffer) {
  for (;;) {
    const ssize_t n = ::pread(fd_, buffer.data(), buffer.size(), static_cast<off_t>(position_));
    if (n >= 0) {
      position_ += static_cast<std::uint64_t>(n);
      return static_cast<std::size_t>(n);
    }
    // A read interrupted by a signal is repeated; Fail throws, so other errors leave the loop.
    if (errno != EINTR) Fail("cannot read");
  }
}

void FileStream::Write(std::span<const std::uint8_t> data) {
  while (!data.empty()) {
    const ssize_t n = ::pwrite(fd_, data.data(), data.size(), static_cast<off_t>(position_));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot write");
    }
    position_ += static_cast<std::uint64_t>(n);
    // pwrite may take only part of the data; the rest follows at the advanced position.
    data = data.subspan(static_cast<std::size_t>(n));
  }
}

void FileStream::Seek(std::uint64_t position) { position_ = position; }

std::uint64_t FileStream::Length() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) Fail("cannot stat");
  return static_cast<std::uint64_t>(info.st_size);
}

void FileStream::Flush() {
  // EINVAL means the descriptor's kind cannot be synced, which is tolerated.
  if (::fdatasync(fd_) != 0 && errno != EINVAL) Fail("cannot flush");
}

}  // namespace Framework::Utility
