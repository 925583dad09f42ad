#pragma once
// The error lines the logging facade hands to its logger while a test runs.
#include <memory>
#include <string>
#include <vector>

#include "framework/logging/Debugger.h"
#include "framework/logging/ILogger.h"

namespace UiExtTest {

struct ErrorLines final : Framework::Debugger::ILogger {
  std::shared_ptr<std::vector<std::string>> lines = std::make_shared<std::vector<std::string>>();
  void Log(std::string msg, std::string /*stack*/, Stage::LogLevel type) override {
    if (type == Stage::LogLevel::Error) lines->push_back(std::move(msg));
  }
};

// Installs an ErrorLines logger for its lifetime.
struct ErrorCapture {
  std::shared_ptr<ErrorLines> logger = std::make_shared<ErrorLines>();
  ErrorCapture() { Framework::Debugger::Debugger::logger.store(logger); }
  ~ErrorCapture() { Framework::Debugger::Debugger::logger.store(nullptr); }
  ErrorCapture(const ErrorCapture&) = delete;
  ErrorCapture& operator=(const ErrorCapture&) = delete;
  [[nodiscard]] const std::vector<std::string>& lines() const { return *logger->lines; }
};

}  // namespace UiExtTest
