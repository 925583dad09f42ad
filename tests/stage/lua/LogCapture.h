/*
 * Subscribes to the Log on construction, copies each line with its stack and level into a public
 * vector, and on destruction unsubscribes and turns the echo to standard error back on.
 */
#pragma once
// Collects the engine log lines written while it lives.
#include <string>
#include <vector>

#include "stage/log/Log.h"

namespace LuaTest {

struct LogLine {
  std::string text;
  std::string stack;
  Stage::LogLevel level;
};

class LogCapture {
 public:
  LogCapture() {
    Stage::Log::SetEchoToStandardError(false);
    token_ = Stage::Log::Subscribe([this](std::string_view text, std::string_view stack, Stage::LogLevel level) {
      lines.push_back({std::string(text), std::string(stack), level});
    });
  }
  ~LogCapture() {
    Stage::Log::Unsubscribe(token_);
    Stage::Log::SetEchoToStandardError(true);
  }
  // The handler holds this object's address, so a copy would collect nothing and unsubscribe the
  // same token again.
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  [[nodiscard]] std::vector<LogLine> Errors() const {
    // Exception and Assert lines are not counted as errors.
    std::vector<LogLine> errors;
    for (const auto& l : lines)
      if (l.level == Stage::LogLevel::Error) errors.push_back(l);
    return errors;
  }

  std::vector<LogLine> lines;

 private:
  Stage::Log::Token token_ = 0;
};

}  // namespace LuaTest
