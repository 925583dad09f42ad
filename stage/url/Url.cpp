/*
 * Escapes text for URLs and opens links outside the program. Open first checks the link with
 * IsOpenable, then hands it to the opener set by SetOpener or, with none set, starts the desktop's
 * opener as a child process. Started children are remembered until a later desktop open finds them
 * finished or WaitForOpeners waits for them. One mutex guards both the opener and that list.
 */
#include "stage/url/Url.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "stage/log/Log.h"

extern char** environ;

namespace Stage {
namespace {

std::mutex openerMutex;
Url::Opener opener;
std::vector<pid_t> running;  // desktop openers not yet reaped, under openerMutex

constexpr std::string_view kDesktopOpener = "xdg-open";

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

// The URL as a log line shows it: control characters as \xNN, so a link cannot forge lines.
std::string Printable(std::string_view url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : url) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += ch;
    }
  }
  return out;
}

// The program's path on PATH, or empty when there is none to run.
std::string FindOnPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  if (!path) return {};
  std::string_view rest(path);
  while (true) {
    const std::size_t colon = rest.find(':');
    const std::string_view folder = rest.substr(0, colon);
    // An empty PATH entry traditionally means the current folder; it is skipped here.
    if (!folder.empty()) {
      const std::string candidate = (std::filesystem::path(folder) / program).string();
      struct stat info {};
      // Folders usually carry the execute bit too, so the regular-file test is needed beside
      // access().
      if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    if (colon == std::string_view::npos) return {};
    rest.remove_prefix(colon + 1);
  }
}

// Collects the openers that have finished, so none is left a zombie. Under openerMutex.
void ReapFinished() {
  std::erase_if(running, [](pid_t pid) {
    int status = 0;
    // With WNOHANG, waitpid gives 0 while the child still runs, and that pid stays. A finished
    // child gives its pid and an error gives -1; both leave the list.
    return ::waitpid(pid, &status, WNOHANG) != 0;
  });
}

void OpenWithDesktop(std::string_view url) {
  std::string argument(url);
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    Log::Info("[Url] no display: not opening " + argument);
    return;
  }
  const std::string program = FindOnPath(kDesktopOpener);
  if (program.empty()) {
    Log::Info("[Url] no " + std::string(kDesktopOpener) + ": not opening " + argument);
    return;
  }
  // The URL goes as one argument and no shell sees it; the opener runs beside the game.
  std::string name(kDesktopOpener);
  // posix_spawn wants writable char pointers and a closing null, hence the local strings, which
  // outlive the call.
  std::array<char*, 3> argv{name.data(), argument.data(), nullptr};
  pid_t pid = 0;
  const std::scoped_lock lock(openerMutex);
  ReapFinished();
  // Returns an error number rather than setting errno. The program path is already resolved, so
  // PATH is not searched again.
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    Log::Warning("[Url] cannot start " + program + " for " + argument);
    return;
  }
  running.push_back(pid);
  Log::Info("[Url] opening " + argument + " with " + program);
}

}  // namespace

std::string Url::Escape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Worst case: every byte becomes three characters.
  out.reserve(text.size() * 3);
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      out += ch;
    } else if (c == ' ') {
      // A space becomes '+', as in form-encoded query values. Other bytes are escaped one by one,
      // so "a b/é" in UTF-8 gives "a+b%2F%C3%A9".
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

bool Url::IsOpenable(std::string_view url) {
  static constexpr std::array<std::string_view, 4> kSchemes{"mailto", "http", "https", "market"};
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(url.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (std::find(kSchemes.begin(), kSchemes.end(), scheme) == kSchemes.end()) return false;
  if (url.size() == colon + 1) return false;
  return std::none_of(url.begin(), url.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c < 0x20 || c == 0x7F;
  });
}

void Url::Open(std::string_view url) {
  if (!IsOpenable(url)) {
    Log::Warning("[Url] not a mail, web or store link, not opened: " + Printable(url));
    return;
  }
  // The opener is copied under the lock and called after its release. The mutex is not recursive:
  // an opener that calls SetOpener, or the desktop path, which locks it again, would otherwise
  // deadlock.
  Opener current;
  {
    const std::scoped_lock lock(openerMutex);
    current = opener;
  }
  if (current) {
    current(url);
  } else {
    OpenWithDesktop(url);
  }
}

// An empty replacement brings the desktop opener back.
void Url::SetOpener(Opener replacement) {
  const std::scoped_lock lock(openerMutex);
  opener = std::move(replacement);
}

// Blocks until every remembered child has exited. The lock is held throughout, so a desktop open
// on another thread waits and cannot reap the same pids meanwhile.
void Url::WaitForOpeners() {
  const std::scoped_lock lock(openerMutex);
  for (const pid_t pid : running) {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  running.clear();
}

}  // namespace Stage
