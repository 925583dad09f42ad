#include "stage/files/AtomicWrite.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "stage/files/FileKind.h"
#include "stage/files/UniqueFd.h"

namespace Stage::Files {
namespace fs = std::filesystem;
namespace {

std::string SystemError(const fs::path& path, std::string_view what, int code) {
  return "cannot write " + path.string() + ": " + std::string(what) + std::strerror(code);
}

// The PID of a name "*.<marker>-PID-N", or 0 when the name is not of that form.
pid_t OwnerOf(std::string_view name, std::string_view marker) {
  const std::string tag = "." + std::string(marker) + "-";
  // With marker "saving", "a.txt.saving-812-3" leaves "812-3", giving PID 812 and N 3. The last
  // tag counts, so a target whose own name holds the tag still parses by its newest suffix.
  const auto at = name.rfind(tag);
  if (at == std::string_view::npos || at == 0) return 0;
  std::string_view rest = name.substr(at + tag.size());
  const auto dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) return 0;
  long pid = 0, n = 0;
  const auto [pidEnd, pidError] = std::from_chars(rest.data(), rest.data() + dash, pid);
  const auto [nEnd, nError] = std::from_chars(rest.data() + dash + 1, rest.data() + rest.size(), n);
  // Both numbers must be read to their ends: "812-3.bak" gives 0 and is left alone. PID 0 is
  // refused because kill would take it as the whole process group.
  if (pidError != std::errc{} || nError != std::errc{} || pidEnd != rest.data() + dash ||
      nEnd != rest.data() + rest.size() || pid <= 0)
    return 0;
  return static_cast<pid_t>(pid);
}

// Signal 0 only probes. EPERM means a process of another user exists, so ESRCH alone counts as
// gone.
bool Running(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH; }

bool WriteAll(int fd, ByteSpan bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may take less than asked: 4096 of 10000 bytes leaves 5904 for the next round.
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

void FlushFolder(const fs::path& folder) {
  // parent_path of a bare name like "a.txt" is empty, which open would reject.
  UniqueFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) ::fsync(fd.get());
}

std::string CheckReplaceable(const fs::path& path) {
  const FileKind kind = KindOf(path);
  if (kind == FileKind::Missing || kind == FileKind::Regular) return {};
  return NotAFile("write", path, kind);
}

fs::path TemporaryBeside(const fs::path& path, std::string_view marker) {
  static std::atomic<unsigned> counter{0};
  fs::path temporary = path;
  temporary += "." + std::string(marker) + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  return temporary;
}

// A save's temporary is locked by its writer from before its name can be taken until after it
// was renamed away, so a lock that can be taken means its writer is gone, whatever became of
// the writer's process id (ids are reused). Removed only while holding that lock, and only
// when the name still names the locked file.
bool RemoveUnlockedTemporary(const fs::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return false;
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return true;  // its writer is at work: handled
  struct stat opened {
  }, named{};
  if (::fstat(fd.get(), &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
      opened.st_ino == named.st_ino)
    ::unlink(path.c_str());
  return true;
}

void RemoveStaleTemporaries(const fs::path& folder, std::string_view marker) {
  std::error_code error;
  for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end; !error && it != end;
       it.increment(error)) {
    const pid_t owner = OwnerOf(it->path().filename().native(), marker);
    if (owner == 0) continue;
    std::error_code kindError;
    if (marker == kSavingMarker && it->symlink_status(kindError).type() == fs::file_type::regular &&
        RemoveUnlockedTemporary(it->path()))
      continue;
    if (Running(owner)) continue;
    std::error_code ignored;
    fs::remove_all(it->path(), ignored);
  }
}

std::string WriteAtomically(const fs::path& path, std::initializer_list<ByteSpan> parts, FolderFlush flush) {
  if (path.filename().empty()) return "cannot write " + path.string() + ": no file name";
  if (auto refused = CheckReplaceable(path); !refused.empty()) return refused;
  const fs::path folder = path.parent_path();
  RemoveStaleTemporaries(folder, kSavingMarker);

  fs::path temporary;
  UniqueFd fd;
  for (int attempt = 0; attempt < 100 && !fd; ++attempt) {
    temporary = TemporaryBeside(path, kSavingMarker);
    fd = UniqueFd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd && errno != EEXIST) return SystemError(path, "cannot create a file in its folder: ", errno);
    if (!fd) continue;
    // Locked until it is renamed away (see RemoveUnlockedTemporary). Another writer may have
    // taken the name away before the lock: then the name no longer names this file.
    struct stat opened {
    }, named{};
    if (::flock(fd.get(), LOCK_EX) != 0) return SystemError(path, "cannot lock a file in its folder: ", errno);
    if (::fstat(fd.get(), &opened) != 0 || ::lstat(temporary.c_str(), &named) != 0 || opened.st_ino != named.st_ino ||
        opened.st_dev != named.st_dev)
      fd = UniqueFd();
  }
  if (!fd) return SystemError(path, "cannot create a file in its folder: ", EEXIST);

  auto fail = [&](std::string_view what, int code) {
    fd = UniqueFd();
    ::unlink(temporary.c_str());
    return SystemError(path, what, code);
  };
  // A replaced file keeps its permissions.
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) (void)::fchmod(fd.get(), old.st_mode & 07777);
  for (const ByteSpan part : parts)
    if (!WriteAll(fd.get(), part)) return fail("", errno);
  if (::fsync(fd.get()) != 0) return fail("flushing: ", errno);
  // Renamed while still open and locked; closed once its temporary name is gone.
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail("moving it into place: ", errno);
  (void)fd.Close();  // flushed already: a late error of close loses nothing
  if (flush == FolderFlush::Now) FlushFolder(folder);
  return {};
}

std::string WriteAtomically(const fs::path& path, ByteSpan bytes) { return WriteAtomically(path, {bytes}); }

std::string WriteAtomically(const fs::path& path, std::string_view text) {
  return WriteAtomically(path, {ByteSpan(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())});
}

}  // namespace Stage::Files
