#pragma once
// A line before it is formatted: its format and items, and the time and thread of the call
// when it is prefixed. A receiver that writes lines later copies these and formats them
// then, so that the caller pays for a copy instead of the formatting.
#include <chrono>
#include <span>
#include <string>
#include <string_view>

#include "util/format/Format.h"

namespace Framework::Debugger {

struct LineItems {
  std::string_view format;
  std::span<const Utility::FormatArg> args;
  bool prefixed = false;
  std::chrono::system_clock::time_point time{};
  long thread = 0;
};

// Appends the prefix "yyyy/MM/dd HH:mm:ss:fff:[thread] ||..." of a line logged at `time` from
// `thread`. The prefix changes once a second but for its milliseconds, so a cache formats it
// once a second for each thread and puts the milliseconds into the copy.
class PrefixCache {
 public:
  void AppendTo(std::string& line, std::chrono::system_clock::time_point time, long thread);

 private:
  std::chrono::sys_seconds second_{};
  long thread_ = 0;
  std::string text_;
  std::size_t millisecondsAt_ = std::string::npos;
};

// Appends the line as the facade writes it: the prefix when asked for, then the format with
// its items. A bad format loses nothing: the raw format goes out with the reason.
void AppendLine(std::string& line, const LineItems& items, PrefixCache& prefix);

}  // namespace Framework::Debugger
