/*
 * Looks for a fixed set of font files under a few root folders and reports the absent ones. A
 * search that finds nothing still yields a path, so a missing file shows only when Check() runs or
 * the font is opened.
 */
#include "stage/render/FontFiles.h"

#include <cstdlib>
#include <system_error>
#include <vector>

namespace Stage {
namespace {

std::filesystem::path Find(const char* folder, const char* file) {
  std::vector<std::filesystem::path> roots;
  if (const char* dir = std::getenv("KORROW_FONT_DIR"); dir && *dir) roots.emplace_back(dir);
  roots.emplace_back("/usr/share/fonts/truetype");
  roots.emplace_back("/usr/local/share/fonts");
  // With an error code, a folder that cannot be read counts as not found instead of throwing.
  std::error_code ec;
  for (const auto& root : roots) {
    // Trying the bare file name too lets KORROW_FONT_DIR name one flat folder holding all the
    // fonts.
    for (const auto& candidate : {root / folder / file, root / file})
      if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return std::filesystem::path("/usr/share/fonts/truetype") / folder / file;
}

}  // namespace

FontFiles FontFiles::Installed() {
  FontFiles files;
  files.latin[0] = Find("dejavu", "DejaVuSans.ttf");
  files.latin[1] = Find("dejavu", "DejaVuSans-Bold.ttf");
  files.latin[2] = Find("dejavu", "DejaVuSans-Oblique.ttf");
  files.latin[3] = Find("dejavu", "DejaVuSans-BoldOblique.ttf");
  files.fallback = Find("wqy", "wqy-microhei.ttc");
  return files;
}

std::string FontFiles::Check() const {
  std::string missing;
  std::error_code ec;
  for (const auto& path : {latin[0], latin[1], latin[2], latin[3], fallback})
    if (!std::filesystem::is_regular_file(path, ec)) missing += (missing.empty() ? "" : ", ") + path.string();
  if (missing.empty()) return {};
  return "font files missing: " + missing + " (scripts/setup installs fonts-dejavu-core and fonts-wqy-microhei)";
}

}  // namespace Stage
