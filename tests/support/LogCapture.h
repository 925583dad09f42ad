#pragma once
// Collects the engine log lines written while it lives, for tests that check what was said.
#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "stage/log/Log.h"

namespace Testing {

class LogCapture {
 public:
  LogCapture()
      : token_(Stage::Log::Subscribe([this](std::string_view text, std::string_view, Stage::LogLevel) {
          const std::scoped_lock lock(mutex_);
          lines_.emplace_back(text);
        })) {}
  ~LogCapture() { Stage::Log::Unsubscribe(token_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  [[nodiscard]] std::vector<std::string> lines() const {
    const std::scoped_lock lock(mutex_);
    return lines_;
  }
  [[nodiscard]] int Count(std::string_view part) const {
    const std::scoped_lock lock(mutex_);
    return static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [&](const auto& l) { return l.find(part) != std::string::npos; }));
  }
  [[nodiscard]] bool Has(std::string_view part) const { return Count(part) > 0; }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  Stage::Log::Token token_;
};

}  // namespace Testing
