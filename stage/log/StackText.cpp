#include <cxxabi.h>
#include <execinfo.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "stage/log/Log.h"

namespace Stage {
namespace {

constexpr int kMaxFrames = 48;

// "module(mangled+0x1f) [0x55]" -> "demangled+0x1f (module)"; anything else stays as it is.
std::string ReadableFrame(std::string_view raw) {
  const auto open = raw.find('(');
  const auto plus = raw.find('+', open == std::string_view::npos ? 0 : open);
  const auto close = raw.find(')', open == std::string_view::npos ? 0 : open);
  if (open == std::string_view::npos || plus == std::string_view::npos || close == std::string_view::npos ||
      plus > close || plus == open + 1) {
    return std::string(raw);
  }
  const std::string mangled(raw.substr(open + 1, plus - open - 1));
  int status = -1;
  const std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), &std::free);
  std::string line = status == 0 && demangled ? std::string(demangled.get()) : mangled;
  line += raw.substr(plus, close - plus);
  line += " (";
  line += raw.substr(0, open);
  line += ')';
  return line;
}

}  // namespace

// Not inlined, so that its return address is a frame of the caller.
[[gnu::noinline]] std::string CaptureStackText(int skipFrames) {
  std::array<void*, kMaxFrames> frames{};
  const int count = backtrace(frames.data(), kMaxFrames);
  // Our caller's frame is the one holding our return address; instrumented builds may put
  // frames of their own before it.
  const void* caller = __builtin_return_address(0);
  int callerFrame = 1;
  for (int i = 0; i < count; ++i) {
    if (frames[static_cast<std::size_t>(i)] == caller) {
      callerFrame = i;
      break;
    }
  }
  const std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames.data(), count), &std::free);
  std::string text;
  if (!symbols) return text;
  const int first = callerFrame + (skipFrames > 0 ? skipFrames : 0);
  for (int i = first; i < count; ++i) {
    if (!text.empty()) text += '\n';
    text += ReadableFrame(symbols.get()[i]);
  }
  return text;
}

}  // namespace Stage
