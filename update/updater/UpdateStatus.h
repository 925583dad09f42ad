#pragma once
// The steps of a content update, in the order they run.
#include <string_view>

namespace Game {

enum class UpdateStatus : int {
  None = 0,
  CheckUpdateConfig = 1,  // "update.json" requested
  DownloadUpdate = 2,     // the content files
  CheckVersion = 3,       // the server manifest requested
  DownloadFiles = 4,      // the bundles
};

// The member's name, as the time-out message shows it.
[[nodiscard]] constexpr std::string_view NameOf(UpdateStatus status) {
  switch (status) {
    case UpdateStatus::None: return "None";
    case UpdateStatus::CheckUpdateConfig: return "CheckUpdateConfig";
    case UpdateStatus::DownloadUpdate: return "DownloadUpdate";
    case UpdateStatus::CheckVersion: return "CheckVersion";
    case UpdateStatus::DownloadFiles: return "DownloadFiles";
  }
  return "Unknown";
}

}  // namespace Game
