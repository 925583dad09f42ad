#pragma once
// Receiver of every Debugger line.
#include <string>

#include "stage/log/Log.h"

namespace Framework::Debugger {

class ILogger {
 public:
  virtual ~ILogger() = default;
  // `stack` empty means none. Called from any thread.
  virtual void Log(std::string msg, std::string stack, Stage::LogLevel type) = 0;
};

}  // namespace Framework::Debugger
