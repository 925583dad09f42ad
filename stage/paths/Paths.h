#pragma once
// The four folders the engine works in. The engine reads one settable instance; tests point
// it at temporary folders.
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Stage {

struct Paths {
  std::filesystem::path dataDir;     // writable data, kept across runs
  std::filesystem::path contentDir;  // read-only content shipped with the app
  std::filesystem::path cacheDir;    // temporary cache, may be cleared by the system
  std::filesystem::path appDataDir;  // the app's own data folder (read-only)

  // Looks up an environment variable; none when it is not set.
  using Environment = std::function<std::optional<std::string>(std::string_view name)>;

  // Folders from command-line options, then the environment, then the defaults:
  //   --data-dir, --content-dir, --cache-dir, --app-data-dir (as "--opt value" or "--opt=value")
  //   KORROW_DATA_DIR, KORROW_CONTENT_DIR, KORROW_CACHE_DIR, KORROW_APP_DATA_DIR
  //   data:  $XDG_DATA_HOME/korrow or $HOME/.local/share/korrow
  //   cache: $XDG_CACHE_HOME/korrow or $HOME/.cache/korrow
  //   content: <executable folder>/content, app data: <executable folder>
  // Other arguments are left alone. Throws std::invalid_argument for an option without a
  // value, or when no home folder is known for a writable default.
  [[nodiscard]] static Paths FromCommandLine(std::span<const std::string_view> args, const Environment& env,
                                             const std::filesystem::path& executableDir);
  // The same with the process's own environment and executable folder.
  [[nodiscard]] static Paths FromCommandLine(int argc, const char* const* argv);

  // Every folder under one root (data/, content/, cache/, app/): for tests and tools.
  [[nodiscard]] static Paths UnderRoot(const std::filesystem::path& root);

  // The instance the engine reads. Until Set is called it is FromCommandLine with no args.
  [[nodiscard]] static Paths Current();
  static void SetCurrent(Paths paths);

  // Creates the writable folders (data and cache) when missing.
  void CreateWritableFolders() const;

  bool operator==(const Paths&) const = default;
};

// The folder holding the running executable; empty when it cannot be told.
[[nodiscard]] std::filesystem::path ExecutableDirectory();

}  // namespace Stage
