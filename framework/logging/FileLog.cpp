#include "framework/logging/FileLog.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "stage/log/Log.h"

namespace Framework::Debugger {

FileLog::FileLog(std::filesystem::path path) : path_(std::move(path)) {
  m_sw = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (m_sw < 0) Stage::Log::Error("cannot open the log file " + path_.string() + ": " + std::strerror(errno));
}

FileLog::~FileLog() { Release(); }

void FileLog::Write(std::string_view content) {
  if (m_sw < 0) return;
  static constexpr char kLineBreak = '\n';
  std::array<iovec, 2> parts{iovec{const_cast<char*>(content.data()), content.size()},
                             iovec{const_cast<char*>(&kLineBreak), 1}};
  std::size_t first = 0;
  while (first < parts.size()) {
    const ssize_t n = ::writev(m_sw, &parts[first], static_cast<int>(parts.size() - first));
    if (n < 0) {
      // A signal came before anything was written, so the same parts are tried again.
      if (errno == EINTR) continue;
      return;  // a full disk must not take the game down
    }
    // A write may be partial. With 10 bytes of content and n = 4, the first part shrinks to its
    // last 6 bytes; with n = 10 only the line break remains.
    auto left = static_cast<std::size_t>(n);
    while (first < parts.size() && left >= parts[first].iov_len) left -= parts[first++].iov_len;
    if (first < parts.size()) {
      parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + left;
      parts[first].iov_len -= left;
    }
  }
}

void FileLog::WriteText(std::string_view text) {
  if (m_sw < 0) return;
  while (!text.empty()) {
    const ssize_t n = ::write(m_sw, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // a full disk must not take the game down
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

void FileLog::Release() {
  if (m_sw >= 0) ::close(m_sw);
  // Makes a second Release harmless, such as the destructor's after an explicit one.
  m_sw = -1;
}

}  // namespace Framework::Debugger
