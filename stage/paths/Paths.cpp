/*
 * Settles four folders, each from the first source that names it: a command-line option, then an
 * environment variable, then a default. Data and cache default to the user's XDG or home folders,
 * content and app data to the executable's folder. The core parser gets its arguments, environment
 * and executable folder passed in; a thin overload supplies those of the running process. Current
 * builds a process-wide value on first use unless SetCurrent has stored one, both under one mutex.
 */
#include "stage/paths/Paths.h"

#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace Stage {
namespace {

constexpr std::string_view kAppFolder = "korrow";

// The pointer to member lets one loop fill any of the four fields.
struct Folder {
  std::string_view option;
  std::string_view variable;
  std::filesystem::path Paths::*member;
};

// An entry here gives a folder its option and variable; its default is a separate line at the end
// of FromCommandLine.
constexpr Folder kFolders[] = {
    {"--data-dir", "KORROW_DATA_DIR", &Paths::dataDir},
    {"--content-dir", "KORROW_CONTENT_DIR", &Paths::contentDir},
    {"--cache-dir", "KORROW_CACHE_DIR", &Paths::cacheDir},
    {"--app-data-dir", "KORROW_APP_DATA_DIR", &Paths::appDataDir},
};

// A variable that is set but empty counts as unset, so the next source gets its turn.
std::optional<std::string> NonEmpty(const Paths::Environment& env, std::string_view name) {
  auto value = env ? env(name) : std::nullopt;
  if (value && value->empty()) return std::nullopt;
  return value;
}

// With HOME=/home/u and no XDG variable, data lands in /home/u/.local/share plus kAppFolder. An
// XDG value replaces the home part and underHome together.
std::filesystem::path XdgFolder(const Paths::Environment& env, std::string_view xdgVariable,
                                const std::filesystem::path& underHome) {
  if (auto xdg = NonEmpty(env, xdgVariable)) return std::filesystem::path(*xdg) / kAppFolder;
  if (auto home = NonEmpty(env, "HOME")) return std::filesystem::path(*home) / underHome / kAppFolder;
  throw std::invalid_argument("no home folder: set HOME, " + std::string(xdgVariable) +
                              " or pass the folder on the command line");
}

std::optional<std::string> ProcessEnvironment(std::string_view name) {
  // getenv needs a terminated string, which a view does not promise. The value is copied because
  // later environment changes may overwrite it.
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::mutex currentMutex;
std::optional<Paths> current;

}  // namespace

Paths Paths::FromCommandLine(std::span<const std::string_view> args, const Environment& env,
                             const std::filesystem::path& executableDir) {
  Paths paths;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    for (const auto& folder : kFolders) {
      if (arg == folder.option) {
        if (i + 1 >= args.size() || args[i + 1].empty()) {
          throw std::invalid_argument(std::string(folder.option) + " needs a folder");
        }
        // Stepping i skips the value, so it is not read as an option itself. arg still holds the
        // option, so the remaining comparisons are unaffected.
        paths.*folder.member = std::filesystem::path(args[++i]);
      } else if (arg.starts_with(folder.option) && arg.size() > folder.option.size() &&
                 arg[folder.option.size()] == '=') {
        const auto value = arg.substr(folder.option.size() + 1);
        if (value.empty()) throw std::invalid_argument(std::string(folder.option) + " needs a folder");
        paths.*folder.member = std::filesystem::path(value);
      }
    }
  }
  for (const auto& folder : kFolders) {
    if (!(paths.*folder.member).empty()) continue;
    if (auto value = NonEmpty(env, folder.variable)) paths.*folder.member = *value;
  }
  // XdgFolder runs only for a folder still empty, so a missing HOME is no error when both were
  // given.
  if (paths.dataDir.empty()) paths.dataDir = XdgFolder(env, "XDG_DATA_HOME", ".local/share");
  if (paths.cacheDir.empty()) paths.cacheDir = XdgFolder(env, "XDG_CACHE_HOME", ".cache");
  if (paths.contentDir.empty()) paths.contentDir = executableDir / "content";
  if (paths.appDataDir.empty()) paths.appDataDir = executableDir;
  return paths;
}

Paths Paths::FromCommandLine(int argc, const char* const* argv) {
  std::vector<std::string_view> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return FromCommandLine(args, ProcessEnvironment, ExecutableDirectory());
}

Paths Paths::UnderRoot(const std::filesystem::path& root) {
  // Filled by position, so the order must match the field order in Paths.
  return {root / "data", root / "content", root / "cache", root / "app"};
}

Paths Paths::Current() {
  const std::scoped_lock lock(currentMutex);
  // A count of 0 leaves only environment and defaults. If this throws, current stays empty and the
  // next call tries again.
  if (!current) current = FromCommandLine(0, nullptr);
  return *current;
}

void Paths::SetCurrent(Paths paths) {
  const std::scoped_lock lock(currentMutex);
  current = std::move(paths);
}

// Existing folders are fine; other failures throw. Content and app data folders are not created.
void Paths::CreateWritableFolders() const {
  std::filesystem::create_directories(dataDir);
  std::filesystem::create_directories(cacheDir);
}

std::filesystem::path ExecutableDirectory() {
  std::error_code error;
  // On Linux this link names the running program. If it cannot be read the result is an empty
  // path, which makes the default content folder relative to the working directory.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : exe.parent_path();
}

}  // namespace Stage
