/*
 * Walks a relative path one component at a time below a root folder and stops with an error at the
 * first one that is a link or anything else but a folder. The making and the checking entry points
 * share this walk and differ in one flag. With it, missing folders are created; without it, the
 * walk succeeds at the first missing one, since nothing exists beyond it to check.
 */
#include "stage/files/OutputFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "stage/files/AtomicWrite.h"
#include "stage/files/FileKind.h"

namespace Stage::Files {
namespace fs = std::filesystem;

namespace {

std::string WalkInside(const fs::path& root, const fs::path& relative, bool make) {
  // The root itself may be a link to a folder; the ban on links starts below it.
  const FileKind rootKind = KindBehindLinks(root);
  if (rootKind == FileKind::Missing && !make) return {};
  if (rootKind != FileKind::Folder) return "cannot write into " + root.string() + ": it is not a folder";
  fs::path at = root;
  for (const auto& part : relative) {
    if (part.empty() || part == ".") continue;
    if (part == ".." || part.has_root_directory())
      return "cannot write " + (root / relative).string() + ": it leaves " + root.string();
    at /= part;
    FileKind kind = KindOf(at);
    if (kind == FileKind::Missing && !make) return {};
    if (kind == FileKind::Missing) {
      // EEXIST means something else made the entry after KindOf looked, so the kind is read again
      // and a link or file is still refused.
      if (::mkdir(at.c_str(), 0777) != 0 && errno != EEXIST)
        return "cannot make the folder " + at.string() + ": " + std::strerror(errno);
      kind = KindOf(at);
    }
    if (kind != FileKind::Folder)
      return "cannot write into " + at.string() + ": it is " + std::string(Describe(kind)) +
             ", not a folder; nothing is written through it";
  }
  return {};
}

std::string CheckFile(const fs::path& root, const fs::path& relativeFile, bool make) {
  if (relativeFile.is_absolute() || relativeFile.filename().empty())
    return "cannot write " + (root / relativeFile).string() + ": not a file below " + root.string();
  // Checked before the walk, which for "a/../b" would make "a" before meeting "..", and which is
  // not given a final ".." at all.
  for (const auto& part : relativeFile)
    if (part == "..") return "cannot write " + (root / relativeFile).string() + ": it leaves " + root.string();
  if (auto error = WalkInside(root, relativeFile.parent_path(), make); !error.empty()) return error;
  return CheckReplaceable(root / relativeFile);
}

}  // namespace

std::string MakeFoldersInside(const fs::path& root, const fs::path& relative) {
  return WalkInside(root, relative, true);
}

std::string PrepareOutputInside(const fs::path& root, const fs::path& relativeFile) {
  return CheckFile(root, relativeFile, true);
}

std::string CheckOutputInside(const fs::path& root, const fs::path& relativeFile) {
  return CheckFile(root, relativeFile, false);
}

}  // namespace Stage::Files
