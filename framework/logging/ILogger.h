#pragma once
// Receiver of every Debugger line.
#include <string>
#include <string_view>

#include "framework/logging/LineItems.h"
#include "stage/log/Log.h"

namespace Framework::Debugger {

class ILogger {
 public:
  virtual ~ILogger() = default;
  // `stack` empty means none. Called from any thread.
  virtual void Log(std::string msg, std::string stack, Stage::LogLevel type) = 0;
  // The same line lent for the call: a receiver that copies it anyway spares the caller
  // building a string for each line.
  virtual void LogView(std::string_view msg, std::string_view stack, Stage::LogLevel type) {
    Log(std::string(msg), std::string(stack), type);
  }
  // A line with items, lent for the call. By default it is formatted here and handed to
  // LogView; a receiver that writes later may keep the items and format them then.
  virtual void LogItems(const LineItems& items, std::string_view stack, Stage::LogLevel type);
};

}  // namespace Framework::Debugger
