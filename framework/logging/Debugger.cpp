#include "framework/logging/Debugger.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>

namespace Framework::Debugger {
namespace {

long CurrentThreadId() {
  thread_local const long id = ::syscall(SYS_gettid);
  return id;
}

constexpr std::size_t kKeptLineCapacity = 64 * 1024;

std::mutex redirectMutex;
std::optional<Stage::Log::Token> redirectToken;

// The line starts with room for a usual text, so one allocation serves the whole line.
std::string NewLine(std::size_t textSize) {
  std::string line;
  line.reserve(textSize + 40 > 256 ? textSize + 40 : 256);
  return line;
}

std::string FormatPrefix(const Utility::DateTime& time) {
  const Utility::FormatArg args[] = {time, CurrentThreadId(), Debugger::appLogSeparator, std::string_view()};
  return Utility::Format(Debugger::PREFIX_FORMAT, args);
}

// The prefix changes once a second but for its milliseconds, so each thread formats it once
// a second and puts the milliseconds into the copy. Where they go is found by formatting
// the same second with 000 and with 999 milliseconds.
struct PrefixCache {
  std::chrono::sys_seconds second{};
  std::string text;
  std::size_t millisecondsAt = std::string::npos;

  void AppendTo(std::string& line) {
    const auto now = std::chrono::system_clock::now();
    const auto whole = std::chrono::floor<std::chrono::seconds>(now);
    const auto milliseconds =
        static_cast<unsigned>(std::chrono::duration_cast<std::chrono::milliseconds>(now - whole).count());
    if (whole != second || text.empty()) {
      Utility::DateTime time = Utility::DateTime::FromTimePoint(whole);
      text = FormatPrefix(time);
      time.millisecond = 999;
      const std::string other = FormatPrefix(time);
      const auto [at, _] = std::mismatch(text.begin(), text.end(), other.begin());
      millisecondsAt = static_cast<std::size_t>(at - text.begin());
      second = whole;
    }
    const std::size_t start = line.size();
    line += text;
    if (millisecondsAt + 3 <= text.size()) {
      line[start + millisecondsAt] = static_cast<char>('0' + milliseconds / 100);
      line[start + millisecondsAt + 1] = static_cast<char>('0' + milliseconds / 10 % 10);
      line[start + millisecondsAt + 2] = static_cast<char>('0' + milliseconds % 10);
    }
  }
};

void AppendPrefixed(std::string& line, std::string_view text) {
  if (Debugger::usePrefix.load(std::memory_order_relaxed)) {
    thread_local PrefixCache cache;
    cache.AppendTo(line);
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
  // Each thread formats into its own buffer, kept between lines; the receiver copies it. A
  // receiver that logs from inside its call gets a fresh one.
  thread_local std::string kept;
  thread_local bool inUse = false;
  std::string fresh;
  std::string& line = inUse ? fresh : kept;
  const bool mine = !inUse;
  inUse = true;
  struct Release {
    bool mine;
    ~Release() {
      if (mine) inUse = false;
    }
  } release{mine};
  line.clear();
  AppendPrefixed(line, {});
  const std::size_t prefixEnd = line.size();
  try {
    Utility::FormatTo(line, format, args);
  } catch (const Utility::FormatError& error) {
    // A bad format loses nothing: the raw text goes out with the reason.
    line.resize(prefixEnd);
    line.append(format).append(" [").append(error.what()).append("]");
  }
  if (withStack)
    receiver.LogView(line, Stage::CaptureStackText(1), level);
  else
    receiver.LogView(line, {}, level);
  // A rare huge line does not pin its memory to the thread.
  if (line.capacity() > kKeptLineCapacity) std::string().swap(line);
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
