#include "framework/logging/Debugger.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <optional>

namespace Framework::Debugger {
namespace {

// The kernel's thread id cannot change while the thread lives, so one system call per thread is
// enough.
long CurrentThreadId() {
  thread_local const long id = ::syscall(SYS_gettid);
  return id;
}

std::mutex redirectMutex;
// Holds a value exactly while LogCallBack is subscribed; read and changed under redirectMutex.
std::optional<Stage::Log::Token> redirectToken;

// The line starts with room for a usual text, so one allocation serves the whole line.
std::string NewLine(std::size_t textSize) {
  std::string line;
  // The 40 spare characters cover the prefix: 23 for the time, 10 for a seven-digit id with its
  // colon and brackets, 6 for the separator. A text of 100 reserves 256, one of 300 reserves 340.
  line.reserve(textSize + 40 > 256 ? textSize + 40 : 256);
  return line;
}

void AppendPrefixed(std::string& line, std::string_view text) {
  if (Debugger::usePrefix.load(std::memory_order_relaxed)) {
    thread_local PrefixCache cache;
    cache.AppendTo(line, std::chrono::system_clock::now(), CurrentThreadId());
  }
  line += text;
}

}  // namespace

std::string Debugger::GetLogFormat(std::string_view str) {
  std::string line = NewLine(str.size());
  AppendPrefixed(line, str);
  return line;
}

void Debugger::Write(Stage::LogLevel level, std::string_view text, bool withStack) {
  const auto receiver = logger.Borrow();
  if (!receiver) return;
  // Skips this function; the facade's public forms are inline and may not have frames.
  receiver->Log(GetLogFormat(text), withStack ? Stage::CaptureStackText(1) : std::string(), level);
}

void Debugger::WriteFormatted(ILogger& receiver, Stage::LogLevel level, std::string_view format,
                              std::span<const Utility::FormatArg> args, bool withStack) {
  LineItems items{format, args, usePrefix.load(std::memory_order_relaxed)};
  if (items.prefixed) {
    items.time = std::chrono::system_clock::now();
    items.thread = CurrentThreadId();
  }
  if (withStack)
    receiver.LogItems(items, Stage::CaptureStackText(1), level);
  else
    receiver.LogItems(items, {}, level);
}

void Debugger::LogException(const std::exception& e) {
  const auto receiver = logger.Borrow();
  if (!receiver) return;
  receiver->Log(GetLogFormat(e.what()), Stage::CaptureStackText(1), Stage::LogLevel::Exception);
}

void Debugger::LogException(std::string_view str, const std::exception& e) {
  const auto receiver = logger.Borrow();
  if (!receiver) return;
  receiver->Log(GetLogFormat(std::string(str) + e.what()), Stage::CaptureStackText(1), Stage::LogLevel::Exception);
}

void Debugger::RedirectStageLog(bool bEnable) {
  const std::scoped_lock lock(redirectMutex);
  // Repeating the current setting changes nothing, so a second enable cannot make engine lines
  // arrive twice.
  if (bEnable && !redirectToken) {
    redirectToken = Stage::Log::Subscribe(&Debugger::LogCallBack);
  } else if (!bEnable && redirectToken) {
    Stage::Log::Unsubscribe(*redirectToken);
    redirectToken.reset();
  }
}

void Debugger::LogCallBack(std::string_view log, std::string_view stack, Stage::LogLevel type) {
  const auto receiver = logger.Borrow();
  if (!receiver) return;
  receiver->Log(GetLogFormat(log), type == Stage::LogLevel::Info ? std::string() : std::string(stack), type);
}

}  // namespace Framework::Debugger
