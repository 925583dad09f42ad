/*
 * Escapes text for URLs and opens URLs through a replaceable function kept behind a mutex; with
 * none set, it starts the desktop's handler as a child process and waits for it.
 */
#include "stage/url/Url.h"

#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <mutex>

#include "stage/log/Log.h"

extern char** environ;

namespace Stage {
namespace {

std::mutex openerMutex;
Url::Opener opener;

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

void OpenWithDesktop(std::string_view url) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    Log::Info("no display to open " + std::string(url));
    return;
  }
  // The URL goes as one argument: no shell sees it.
  std::string program = "xdg-open";
  // The spawn call needs writable, null-terminated strings, which a string_view does not promise.
  std::string argument(url);
  std::array<char*, 3> argv{program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    Log::Warning("cannot start xdg-open for " + argument);
    return;
  }
  int status = 0;
  // Waiting also reaps the child, so no zombie process is left behind.
  waitpid(pid, &status, 0);  // xdg-open hands over to the browser and returns
}

}  // namespace

std::string Url::Escape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (const char ch : text) {
    // The bytes must be unsigned for the shift to index the table: 0xC3 gives 12 and 3, written
    // "%C3", while a negative char would index before it.
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

void Url::Open(std::string_view url) {
  Opener current;
  {
    // The lock covers only the copy, so an opener may itself call Open or SetOpener without
    // deadlock.
    const std::scoped_lock lock(openerMutex);
    current = opener;
  }
  if (current) {
    current(url);
  } else {
    OpenWithDesktop(url);
  }
}

void Url::SetOpener(Opener replacement) {
  const std::scoped_lock lock(openerMutex);
  opener = std::move(replacement);
}

}  // namespace Stage
