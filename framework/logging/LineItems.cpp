#include "framework/logging/LineItems.h"

#include <algorithm>

#include "framework/logging/Debugger.h"

namespace Framework::Debugger {
namespace {

std::string FormatPrefix(const Utility::DateTime& time, long thread) {
  const Utility::FormatArg args[] = {time, thread, Debugger::appLogSeparator, std::string_view()};
  return Utility::Format(Debugger::PREFIX_FORMAT, args);
}

}  // namespace

void PrefixCache::AppendTo(std::string& line, std::chrono::system_clock::time_point time, long thread) {
  const auto whole = std::chrono::floor<std::chrono::seconds>(time);
  const auto milliseconds =
      static_cast<unsigned>(std::chrono::duration_cast<std::chrono::milliseconds>(time - whole).count());
  if (whole != second_ || thread != thread_ || text_.empty()) {
    // Where the milliseconds go is found by formatting the same second with 000 and with 999.
    Utility::DateTime date = Utility::DateTime::FromTimePoint(whole);
    text_ = FormatPrefix(date, thread);
    date.millisecond = 999;
    const std::string other = FormatPrefix(date, thread);
    const auto [at, _] = std::mismatch(text_.begin(), text_.end(), other.begin());
    millisecondsAt_ = static_cast<std::size_t>(at - text_.begin());
    second_ = whole;
    thread_ = thread;
  }
  const std::size_t start = line.size();
  line += text_;
  if (millisecondsAt_ + 3 <= text_.size()) {
    line[start + millisecondsAt_] = static_cast<char>('0' + milliseconds / 100);
    line[start + millisecondsAt_ + 1] = static_cast<char>('0' + milliseconds / 10 % 10);
    line[start + millisecondsAt_ + 2] = static_cast<char>('0' + milliseconds % 10);
  }
}

void AppendLine(std::string& line, const LineItems& items, PrefixCache& prefix) {
  if (items.prefixed) prefix.AppendTo(line, items.time, items.thread);
  const std::size_t prefixEnd = line.size();
  try {
    Utility::FormatTo(line, items.format, items.args);
  } catch (const Utility::FormatError& error) {
    line.resize(prefixEnd);
    line.append(items.format).append(" [").append(error.what()).append("]");
  }
}

}  // namespace Framework::Debugger
