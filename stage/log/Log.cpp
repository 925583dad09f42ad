/*
 * Sends each line first to standard error, if echo is on, and then to the subscribers on the
 * writing thread. The subscriber list is never changed in place: adding or removing publishes a
 * new list under a mutex, while Write walks the one it picked up. A per-thread depth counter stops
 * handlers from triggering further deliveries.
 */
#include "stage/log/Log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

namespace Stage {
namespace {

struct Subscriber {
  Log::Token token;
  // Shared, so copying the list does not copy handlers, and a snapshot keeps a handler alive after
  // its removal.
  std::shared_ptr<const LogHandler> handler;
};

// Delivery works on a snapshot, so a handler may subscribe or unsubscribe without deadlock
// and writers on other threads never wait for a slow handler.
class Subscribers {
 public:
  Log::Token Add(LogHandler handler) {
    const std::scoped_lock lock(mutex_);
    // Counting up before use makes the first token 1, leaving 0 free to mean no subscription.
    const Log::Token token = ++lastToken_;
    auto next = std::make_shared<std::vector<Subscriber>>(*list_);
    next->push_back({token, std::make_shared<const LogHandler>(std::move(handler))});
    list_ = std::move(next);
    return token;
  }

  void Remove(Log::Token token) {
    const std::scoped_lock lock(mutex_);
    // Builds a fresh list because a delivery may still be walking the old one; an unknown token
    // just yields an equal copy.
    auto next = std::make_shared<std::vector<Subscriber>>();
    for (const auto& s : *list_) {
      if (s.token != token) next->push_back(s);
    }
    list_ = std::move(next);
  }

  [[nodiscard]] std::shared_ptr<const std::vector<Subscriber>> Snapshot() const {
    const std::scoped_lock lock(mutex_);
    return list_;
  }

 private:
  mutable std::mutex mutex_;
  Log::Token lastToken_ = 0;
  std::shared_ptr<const std::vector<Subscriber>> list_ = std::make_shared<const std::vector<Subscriber>>();
};

// Built on first use, so code that logs during static initialization finds it ready.
Subscribers& TheSubscribers() {
  static Subscribers subscribers;
  return subscribers;
}

std::atomic<bool> echo{true};
std::mutex stderrMutex;

std::atomic<bool>& EchoStacks() {
  static std::atomic<bool> enabled{[] {
    // Read once, on the first call; later changes to the environment have no effect, but
    // SetEchoStackTexts still overrides the value.
    const char* asked = std::getenv("KORROW_LOG_STACKS");
    return asked != nullptr && std::string_view(asked) == "1";
  }()};
  return enabled;
}

void EchoLine(LogLevel level, std::string_view text, std::string_view stackText) {
  if (!EchoStacks().load(std::memory_order_relaxed)) stackText = {};
  std::string line;
  // The extra 16 covers the longest prefix, "[exception] " with 12 characters, plus two newlines.
  line.reserve(text.size() + stackText.size() + 16);
  line += '[';
  line += LogLevelName(level);
  line += "] ";
  line += text;
  line += '\n';
  if (!stackText.empty()) {
    line += stackText;
    line += '\n';
  }
  // Writing the finished line in one call under the lock keeps lines from different threads from
  // mixing.
  const std::scoped_lock lock(stderrMutex);
  std::fwrite(line.data(), 1, line.size(), stderr);
}

// A handler that writes to the engine log would otherwise recurse without end.
thread_local int deliveryDepth = 0;

}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Error: return "error";
    case LogLevel::Assert: return "assert";
    case LogLevel::Warning: return "warning";
    case LogLevel::Info: return "info";
    case LogLevel::Exception: return "exception";
  }
  return "unknown";
}

Log::Token Log::Subscribe(LogHandler handler) { return TheSubscribers().Add(std::move(handler)); }

void Log::Unsubscribe(Token token) { TheSubscribers().Remove(token); }

void Log::Write(LogLevel level, std::string_view text, std::string_view stackText) {
  if (echo.load(std::memory_order_relaxed)) EchoLine(level, text, stackText);
  // Comes after the echo, so a line logged inside a handler still reaches standard error but no
  // subscriber. Other threads have their own counter and deliver as usual.
  if (deliveryDepth > 0) return;
  ++deliveryDepth;
  const auto snapshot = TheSubscribers().Snapshot();
  for (const auto& s : *snapshot) {
    try {
      (*s.handler)(text, stackText, level);
    } catch (...) {
      // One failing subscriber must not keep the line from the others.
      EchoLine(LogLevel::Error, "a log subscriber threw while receiving a line", {});
    }
  }
  --deliveryDepth;
}

void Log::Info(std::string_view text) { Write(LogLevel::Info, text, {}); }
// The 1 skips this function's own frame, so the stack starts at the code that logged.
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text, CaptureStackText(1)); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text, CaptureStackText(1)); }
void Log::Assert(std::string_view text) { Write(LogLevel::Assert, text, CaptureStackText(1)); }
void Log::Exception(const std::exception& error) { Write(LogLevel::Exception, error.what(), CaptureStackText(1)); }

void Log::SetEchoToStandardError(bool enabled) { echo.store(enabled, std::memory_order_relaxed); }
bool Log::EchoToStandardError() { return echo.load(std::memory_order_relaxed); }
void Log::SetEchoStackTexts(bool enabled) { EchoStacks().store(enabled, std::memory_order_relaxed); }
bool Log::EchoStackTexts() { return EchoStacks().load(std::memory_order_relaxed); }

}  // namespace Stage
