#pragma once
// `content build`: packs a content folder into bundles by its recipe and writes the manifest.
//
// Output, below the output folder:
//   server/   every bundle and versions.bundle, as the content server serves them
//   Bundles/  the bundles that ship inside the app and versions.bundle, for the app's
//             read-only content folder
//   (loose)   the recipe's loose files, at their own paths, also for the app's content folder
//
// The build is made in a fresh folder beside OUT and moved in only when all of it succeeded:
// a failed build leaves OUT as it was. OUT and the content folder may not overlap.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "assets/manifest/Versions.h"

namespace Content {

struct BuildOptions {
  std::filesystem::path source;
  std::filesystem::path out;
  std::function<void(std::string_view)> progress;           // a line per bundle, and the summary
  std::function<void(std::size_t, std::size_t)> step = {};  // files packed so far, of all
};

struct BuildResult {
  std::string error;
  hoard::Versions manifest;
};

[[nodiscard]] BuildResult BuildContent(const BuildOptions& options);

// The CRC-32 text of bytes: 8 lowercase hexadecimal digits, most significant byte first.
[[nodiscard]] std::string CrcText(std::span<const std::uint8_t> bytes);

}  // namespace Content
