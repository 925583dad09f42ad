/*
 * Loads a save in one pass: opens it, checks through the descriptor that it is a regular file,
 * sizes a buffer from what fstat reports and fills that.
 */
#include "stage/stash/SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "stage/files/FileKind.h"
#include "stage/files/UniqueFd.h"
#include "stage/stash/StashError.h"

namespace Stage {

std::vector<std::uint8_t> ReadSaveFile(const std::string& path) {
  const auto fail = [&](int code) { return StashError("cannot read " + path + ": " + std::strerror(code)); };
  // Non-blocking so that a FIFO without a writer is refused instead of waited on.
  Files::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd) {
    // Copied at once, because building the error text makes calls that may change errno.
    const int code = errno;
    if (code == ENOENT) throw StashError(Files::NotAFile("read", path, Files::FileKind::Missing));
    throw fail(code);
  }
  struct stat info {};
  // Asks the open descriptor, not the path, so type and size belong to the file being read even if
  // another is renamed over it meanwhile.
  if (::fstat(fd.get(), &info) != 0) throw fail(errno);
  if (!S_ISREG(info.st_mode)) throw StashError(Files::NotAFile("read", path, Files::KindBehindLinks(path)));
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
  std::size_t used = 0;
  while (used < bytes.size()) {
    // A read may deliver less than asked: 60 of 100 bytes leaves 40 to ask for at offset 60.
    const ssize_t n = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
    if (n == 0) break;  // shorter than it said: what is there
    if (n < 0) {
      if (errno == EINTR) continue;
      throw fail(errno);
    }
    used += static_cast<std::size_t>(n);
  }
  bytes.resize(used);
  return bytes;
}

}  // namespace Stage
