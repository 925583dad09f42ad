#include "framework/logging/ILogger.h"

namespace Framework::Debugger {
namespace {

constexpr std::size_t kKeptLineCapacity = 64 * 1024;

}  // namespace

void ILogger::LogItems(const LineItems& items, std::string_view stack, Stage::LogLevel type) {
  // Each thread formats into its own buffer, kept between lines; the receiver copies it. A
  // receiver that logs from inside its call gets a fresh one.
  thread_local std::string kept;
  thread_local bool inUse = false;
  thread_local PrefixCache prefix;
  std::string fresh;
  std::string& line = inUse ? fresh : kept;
  const bool mine = !inUse;
  inUse = true;
  struct Release {
    bool mine;
    ~Release() {
      if (mine) inUse = false;
    }
  } release{mine};
  line.clear();
  AppendLine(line, items, prefix);
  LogView(line, stack, type);
  // A rare huge line does not pin its memory to the thread.
  if (line.capacity() > kKeptLineCapacity) std::string().swap(line);
}

}  // namespace Framework::Debugger
