/*
 * Serves assets from a directory tree, with Locate as the single gate: finding, testing and
 * reading a name all pass through it. It checks the name's form, that a regular file exists, and
 * that the resolved path stays under the resolved root.
 */
#include "stage/assets/FolderStore.h"

#include <algorithm>
#include <fstream>

#include "stage/assets/AssetKinds.h"

namespace Stage {

namespace fs = std::filesystem;

// The label reads root_ rather than the moved-from parameter, which relies on root_ being declared
// before label_.
FolderStore::FolderStore(fs::path root) : root_(std::move(root)), label_("folder \"" + root_.string() + "\"") {}

fs::path FolderStore::Locate(std::string_view name, std::string& error) const {
  if (auto problem = CheckAssetName(name); !problem.empty()) {
    error = "bad asset name: " + problem;
    return {};
  }
  std::error_code ec;
  const fs::path file = root_ / fs::path(std::string(name));
  if (!fs::is_regular_file(file, ec)) {
    error = "asset \"" + std::string(name) + "\" is not in " + label_;
    return {};
  }
  // A link inside the tree may point out of it; resolve both ends before trusting the path.
  const fs::path realRoot = fs::canonical(root_, ec);
  // The second resolve is skipped when the first fails, so `ec` still holds the first error for
  // the message.
  const fs::path realFile = ec ? fs::path{} : fs::canonical(file, ec);
  if (ec) {
    error = "asset \"" + std::string(name) + "\" in " + label_ + " does not resolve: " + ec.message();
    return {};
  }
  // With root /a/res and a link to /a/x.png the relative path is ../x.png, whose first component
  // gives it away. Comparing whole components does not catch a file merely named "..x".
  const auto rel = realFile.lexically_relative(realRoot);
  if (rel.empty() || *rel.begin() == "..") {
    error = "asset \"" + std::string(name) + "\" leads outside " + label_;
    return {};
  }
  return realFile;
}

std::string FolderStore::Find(std::string_view name, std::string& error) const {
  return Locate(name, error).empty() ? std::string{} : std::string(name);
}

bool FolderStore::Contains(std::string_view name) const {
  std::string ignored;
  return !Locate(name, ignored).empty();
}

std::vector<std::string> FolderStore::Names() const {
  std::vector<std::string> names;
  std::error_code ec;
  // An error while opening or advancing ends the walk, and the names gathered so far are returned.
  // They are sorted because directory order is unspecified.
  for (fs::recursive_directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) names.push_back(it->path().lexically_relative(root_).generic_string());
  std::sort(names.begin(), names.end());
  return names;
}

bool FolderStore::Read(std::string_view entry, std::string& bytes, std::string& error, ProgressSpan progress) const {
  const fs::path file = Locate(entry, error);
  if (file.empty()) return false;
  std::ifstream in(file, std::ios::binary);
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (!in || ec) return error = "asset \"" + std::string(entry) + "\" in " + label_ + " does not open", false;
  bytes.resize(static_cast<std::size_t>(size));
  // Reading in pieces lets progress move: a 600 KiB file takes reads of 256, 256 and 88 KiB when
  // each is filled.
  constexpr std::size_t kChunk = 256 * 1024;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t want = std::min(kChunk, bytes.size() - done);
    in.read(bytes.data() + done, static_cast<std::streamsize>(want));
    const auto got = static_cast<std::size_t>(in.gcount());
    // No bytes before the expected size means the file ended early or failed, so the partial
    // content is cleared.
    if (got == 0) {
      bytes.clear();
      return error = "asset \"" + std::string(entry) + "\" in " + label_ + " was cut short while reading", false;
    }
    done += got;
    progress.Set(static_cast<float>(done) / static_cast<float>(bytes.size()));
  }
  // An empty file never enters the loop, so its progress is completed here.
  progress.Set(1.0f);
  return true;
}

}  // namespace Stage
