#include "stage/files/ReadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "stage/files/FileKind.h"
#include "stage/files/UniqueFd.h"

namespace Stage::Files {
namespace {

template <class Container>
std::optional<Container> ReadAll(const std::filesystem::path& path, std::string& error) {
  // Non-blocking so that a FIFO without a writer is refused instead of waited on.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd) {
    const int code = errno;
    error = code == ENOENT ? NotAFile("read", path, FileKind::Missing)
                           : "cannot read " + path.string() + ": " + std::strerror(code);
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) {
    error = "cannot read " + path.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    error = NotAFile("read", path, KindBehindLinks(path));
    return std::nullopt;
  }
  // Straight into the result, sized by the file plus one byte so that a file of the size
  // reported ends in two reads. The size is a hint only: some files report 0 and still have
  // content, others grow while read.
  Container bytes;
  bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) bytes.resize(bytes.size() * 2 + 4096);
    const ssize_t n = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      error = "cannot read " + path.string() + ": " + std::strerror(errno);
      return std::nullopt;
    }
    used += static_cast<std::size_t>(n);
  }
  bytes.resize(used);
  return bytes;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path, std::string& error) {
  return ReadAll<std::vector<std::uint8_t>>(path, error);
}

std::optional<std::string> ReadWholeText(const std::filesystem::path& path, std::string& error) {
  return ReadAll<std::string>(path, error);
}

}  // namespace Stage::Files
