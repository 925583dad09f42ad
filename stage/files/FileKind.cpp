/*
 * Sorts what a path names into a FileKind by its mode bits and words the refusals built on it.
 * KindOf and KindBehindLinks share KindOfMode and differ only in whether a final link is followed.
 */
#include "stage/files/FileKind.h"

#include <sys/stat.h>

namespace Stage::Files {
namespace {

FileKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Folder;
  // Only lstat reports this mode; stat resolves links, so KindBehindLinks does not return Link.
  if (S_ISLNK(mode)) return FileKind::Link;
  if (S_ISFIFO(mode)) return FileKind::Fifo;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::Device;
  if (S_ISSOCK(mode)) return FileKind::Socket;
  return FileKind::Other;
}

}  // namespace

FileKind KindOf(const std::filesystem::path& path) {
  struct stat info {};
  // Any lstat failure ends here, including a parent folder that may not be searched, not just an
  // absent name.
  if (::lstat(path.c_str(), &info) != 0) return FileKind::Missing;
  return KindOfMode(info.st_mode);
}

FileKind KindBehindLinks(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return FileKind::Missing;
  return KindOfMode(info.st_mode);
}

std::string_view Describe(FileKind kind) {
  // Without a default case, compilers can warn when a new kind has no words.
  switch (kind) {
    case FileKind::Missing: return "missing";
    case FileKind::Regular: return "a regular file";
    case FileKind::Folder: return "a folder";
    case FileKind::Link: return "a symbolic link";
    case FileKind::Fifo: return "a FIFO";
    case FileKind::Device: return "a device";
    case FileKind::Socket: return "a socket";
    case FileKind::Other: break;
  }
  return "not a regular file";
}

std::string NotAFile(std::string_view verb, const std::filesystem::path& path, FileKind kind) {
  const std::string head = "cannot " + std::string(verb) + " " + path.string() + ": ";
  if (kind == FileKind::Missing) return head + "no such file";
  return head + "it is " + std::string(Describe(kind)) + ", not a regular file";
}

}  // namespace Stage::Files
