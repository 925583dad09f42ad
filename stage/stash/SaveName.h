#pragma once
// Save names come from scripts: they are paths relative to the save folder and must stay
// inside it.
#include <filesystem>
#include <string>
#include <string_view>

namespace Stage {

// Why `name` may not name a save (empty, absolute, a ".." step, a NUL, ending in "/" or "."), or empty
// when it is safe.
[[nodiscard]] std::string WhyUnsafeSaveName(std::string_view name);

// `folder` / `name`; throws StashError when the name is unsafe.
[[nodiscard]] std::filesystem::path SavePath(const std::filesystem::path& folder, std::string_view name);
// The same as text, for reads that need no path object.
[[nodiscard]] std::string SaveFileName(const std::filesystem::path& folder, std::string_view name);

}  // namespace Stage
