#pragma once
// Collects the engine log lines written while it lives, for tests that check what was said.
#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "stage/log/Log.h"

namespace Testing {

struct LogLine {
  std::string text;
  std::string stack;
  Stage::LogLevel level;
};

class LogCapture {
 public:
  // Quiet: lines a test provokes on purpose stay off standard error while the capture lives.
  enum class Echo { Keep, Quiet };

  explicit LogCapture(Echo echo = Echo::Keep) : echoBefore_(Stage::Log::EchoToStandardError()) {
    if (echo == Echo::Quiet) Stage::Log::SetEchoToStandardError(false);
    token_ = Stage::Log::Subscribe([this](std::string_view text, std::string_view stack, Stage::LogLevel level) {
      const std::scoped_lock lock(mutex_);
      entries_.push_back({std::string(text), std::string(stack), level});
    });
  }
  ~LogCapture() {
    Stage::Log::Unsubscribe(token_);
    Stage::Log::SetEchoToStandardError(echoBefore_);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Every line so far, in order, with its stack text and level.
  [[nodiscard]] std::vector<LogLine> entries() const {
    const std::scoped_lock lock(mutex_);
    return entries_;
  }
  // The texts of every line so far.
  [[nodiscard]] std::vector<std::string> lines() const {
    const std::scoped_lock lock(mutex_);
    std::vector<std::string> texts;
    for (const auto& e : entries_) texts.push_back(e.text);
    return texts;
  }
  [[nodiscard]] std::vector<LogLine> AtLevel(Stage::LogLevel level) const {
    const std::scoped_lock lock(mutex_);
    std::vector<LogLine> found;
    for (const auto& e : entries_)
      if (e.level == level) found.push_back(e);
    return found;
  }
  [[nodiscard]] std::vector<LogLine> Errors() const { return AtLevel(Stage::LogLevel::Error); }
  // Lines whose text contains `part`.
  [[nodiscard]] int Count(std::string_view part) const {
    const std::scoped_lock lock(mutex_);
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                          [&](const auto& e) { return e.text.find(part) != std::string::npos; }));
  }
  [[nodiscard]] bool Has(std::string_view part) const { return Count(part) > 0; }

 private:
  mutable std::mutex mutex_;
  std::vector<LogLine> entries_;
  bool echoBefore_;
  Stage::Log::Token token_ = 0;
};

}  // namespace Testing
