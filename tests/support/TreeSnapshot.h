#pragma once
// Everything below a folder, links not followed: each entry's kind and bytes or link target,
// so a test can show that a failed run left a folder exactly as it was.
#include <filesystem>
#include <map>
#include <string>

#include "Files.h"

namespace Testing {

inline std::map<std::string, std::string> TreeSnapshot(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> entries;
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    const std::string name = fs::relative(it->path(), root).generic_string();
    if (it->is_symlink()) {
      entries[name] = "link to " + fs::read_symlink(it->path()).string();
    } else if (it->is_directory()) {
      entries[name] = "folder";
    } else {
      entries[name] = "file " + ReadFile(it->path());
    }
  }
  return entries;
}

}  // namespace Testing
