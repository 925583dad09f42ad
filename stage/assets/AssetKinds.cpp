/*
 * Sorts and takes apart asset paths by their text alone, without asking a store or the disk.
 * KindOfPath and BaseNameOf both walk kAssetKinds, so a new suffix there changes both. The
 * functions that return a string_view point into the caller's text, which must outlive the result.
 */
#include "stage/assets/AssetKinds.h"

#include <algorithm>

namespace Stage {

namespace {
bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}
}  // namespace

AssetKind KindOfPath(std::string_view path) {
  // The first match wins and case counts: "a.PNG" matches only the empty suffix and is Text.
  for (const auto& row : kAssetKinds)
    if (EndsWith(path, row.suffix)) return row.kind;
  return AssetKind::Text;
}

std::string_view FileNameOf(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view BaseNameOf(std::string_view path) {
  std::string_view name = FileNameOf(path);
  // Two-part suffixes (".scene.json") go whole.
  for (const auto& row : kAssetKinds) {
    const std::string_view suffix = row.suffix;
    // "a.scene.json" gives "a". A file named just ".scene.json" fails the size test and gets
    // ".scene" from the last-dot rule below.
    if (std::count(suffix.begin(), suffix.end(), '.') > 1 && EndsWith(name, suffix) && name.size() > suffix.size())
      return name.substr(0, name.size() - suffix.size());
  }
  const auto dot = name.find_last_of('.');
  return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string_view FolderOf(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1);
}

std::string CheckAssetName(std::string_view name) {
  if (name.empty()) return "the asset name is empty";
  if (name.front() == '/') return "\"" + std::string(name) + "\" is an absolute path";
  for (char c : name) {
    if (c == '\\') return "\"" + std::string(name) + "\" contains a backslash";
    // Without the cast, bytes of non-ASCII UTF-8 text would be negative where char is signed and
    // count as control characters.
    if (static_cast<unsigned char>(c) < 0x20) return "\"" + std::string(name) + "\" contains a control character";
  }
  std::size_t start = 0;
  bool first = true;
  // "<=" lets a trailing slash be seen: for "a/" the second round starts at 2, the size, and finds
  // an empty segment.
  while (start <= name.size()) {
    const auto end = std::min(name.find('/', start), name.size());
    const std::string_view segment = name.substr(start, end - start);
    if (segment.empty()) return "\"" + std::string(name) + "\" has an empty path segment";
    if (segment == "." || segment == "..")
      return "\"" + std::string(name) + "\" leaves its folder (\"" + std::string(segment) + "\")";
    if (first && segment.find(':') != std::string_view::npos)
      return "\"" + std::string(name) + "\" names a drive or scheme";
    first = false;
    start = end + 1;
  }
  return {};
}

}  // namespace Stage
