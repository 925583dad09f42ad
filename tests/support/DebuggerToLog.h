#pragma once
// Passes the logging facade's lines on to the engine log while it lives, so that one
// LogCapture sees the lines of both.
#include <memory>
#include <string>

#include "framework/logging/Debugger.h"

namespace Testing {

class DebuggerToLog {
 public:
  DebuggerToLog() : before_(Framework::Debugger::Debugger::logger.load()) {
    Framework::Debugger::Debugger::logger.store(std::make_shared<Forward>());
  }
  ~DebuggerToLog() { Framework::Debugger::Debugger::logger.store(before_); }
  DebuggerToLog(const DebuggerToLog&) = delete;
  DebuggerToLog& operator=(const DebuggerToLog&) = delete;

 private:
  struct Forward : Framework::Debugger::ILogger {
    void Log(std::string msg, std::string stack, Stage::LogLevel type) override { Stage::Log::Write(type, msg, stack); }
  };
  std::shared_ptr<Framework::Debugger::ILogger> before_;
};

}  // namespace Testing
