#include "framework/logging/Debugger.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>
#include <optional>

namespace Framework::Debugger {
namespace {

long CurrentThreadId() {
  thread_local const long id = ::syscall(SYS_gettid);
  return id;
}

std::mutex redirectMutex;
std::optional<Stage::Log::Token> redirectToken;

}  // namespace

std::string Debugger::GetLogFormat(std::string_view str) {
  if (!usePrefix.load(std::memory_order_relaxed)) return std::string(str);
  std::string line;
  line.reserve(256 > str.size() + 40 ? 256 : str.size() + 40);
  const Utility::FormatArg args[] = {Utility::DateTime::Now(), CurrentThreadId(), appLogSeparator, str};
  Utility::FormatTo(line, PREFIX_FORMAT, args);
  return line;
}

void Debugger::Write(Stage::LogLevel level, std::string_view text, bool withStack) {
  auto receiver = logger.load(std::memory_order_acquire);
  if (!receiver) return;
  // Skips this function; the facade's public forms are inline and may not have frames.
  receiver->Log(GetLogFormat(text), withStack ? Stage::CaptureStackText(1) : std::string(), level);
}

void Debugger::WriteFormatted(Stage::LogLevel level, std::string_view format, std::span<const Utility::FormatArg> args,
                              bool withStack) {
  if (!HasLogger()) return;
  std::string text;
  try {
    text = Utility::Format(format, args);
  } catch (const Utility::FormatError& error) {
    // A bad format loses nothing: the raw text goes out with the reason.
    text = std::string(format) + " [" + error.what() + "]";
  }
  Write(level, text, withStack);
}

void Debugger::LogException(const std::exception& e) {
  auto receiver = logger.load(std::memory_order_acquire);
  if (!receiver) return;
  receiver->Log(GetLogFormat(e.what()), Stage::CaptureStackText(1), Stage::LogLevel::Exception);
}

void Debugger::LogException(std::string_view str, const std::exception& e) {
  auto receiver = logger.load(std::memory_order_acquire);
  if (!receiver) return;
  receiver->Log(GetLogFormat(std::string(str) + e.what()), Stage::CaptureStackText(1), Stage::LogLevel::Exception);
}

void Debugger::RedirectStageLog(bool bEnable) {
  const std::scoped_lock lock(redirectMutex);
  if (bEnable && !redirectToken) {
    redirectToken = Stage::Log::Subscribe(&Debugger::LogCallBack);
  } else if (!bEnable && redirectToken) {
    Stage::Log::Unsubscribe(*redirectToken);
    redirectToken.reset();
  }
}

void Debugger::LogCallBack(std::string_view log, std::string_view stack, Stage::LogLevel type) {
  auto receiver = logger.load(std::memory_order_acquire);
  if (!receiver) return;
  receiver->Log(GetLogFormat(log), type == Stage::LogLevel::Info ? std::string() : std::string(stack), type);
}

}  // namespace Framework::Debugger
