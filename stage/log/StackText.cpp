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

std::string CaptureStackText(int skipFrames) {
  std::array<void*, kMaxFrames> frames{};
  const int count = backtrace(frames.data(), kMaxFrames);
  const std::unique_ptr<char*, decltype(&std::free)> symbols(backtrace_symbols(frames.data(), count), &std::free);
  std::string text;
  if (!symbols) return text;
  // Frame 0 is this function.
  const int first = 1 + (skipFrames > 0 ? skipFrames : 0);
  for (int i = first; i < count; ++i) {
    if (!text.empty()) text += '\n';
    text += ReadableFrame(symbols.get()[i]);
  }
  return text;
}

}  // namespace Stage
