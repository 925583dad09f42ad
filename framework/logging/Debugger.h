#pragma once
// The logging facade every part of the game logs through. Lines go to the installed logger
// only (none installed: dropped); with the prefix on each reads
//   "yyyy/MM/dd HH:mm:ss:fff:[thread id] ||...text".
// Engine log lines reach the same logger once RedirectStageLog(true) has run.
#include <atomic>
#include <concepts>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "framework/logging/ILogger.h"
#include "framework/logging/LoggerSlot.h"
#include "stage/log/Log.h"
#include "util/format/Format.h"

namespace Framework::Debugger {

// A value logged alone is formatted as "{0}".
template <class T>
concept LoggableObject = !std::is_convertible_v<const T&, std::string_view> && requires(const T& value) {
  Utility::FormatArg(value);
};

class Debugger {
 public:
  static inline std::atomic<bool> usePrefix{false};
  static inline LoggerSlot logger;
  static constexpr std::string_view appLogSeparator = " ||...";
  static constexpr std::string_view PREFIX_FORMAT = "{0:yyyy/MM/dd HH:mm:ss:fff}:[{1}]{2}{3}";

  // Each level takes a text, a value alone, or a format with its items ("{0}" items, or one
  // span of them). Information has no stack; warnings and errors carry the calling code's.
  template <class... Args>
  requires(sizeof...(Args) >= 1) static void Log(const Args&... args) { Emit(Stage::LogLevel::Info, false, args...); }
  template <class... Args>
  requires(sizeof...(Args) >= 1) static void LogWarning(const Args&... args) {
    Emit(Stage::LogLevel::Warning, true, args...);
  }
  template <class... Args>
  requires(sizeof...(Args) >= 1) static void LogError(const Args&... args) {
    Emit(Stage::LogLevel::Error, true, args...);
  }

  // The exception's message; its stack is the one where it is logged (C++ exceptions carry none).
  static void LogException(const std::exception& e);
  static void LogException(std::string_view str, const std::exception& e);

  // Subscribes LogCallBack to the engine log (true) or unsubscribes it (false).
  static void RedirectStageLog(bool bEnable);
  // One engine log line: prefixed, passed on with its level; information lines lose their stack.
  static void LogCallBack(std::string_view log, std::string_view stack, Stage::LogLevel type);
  // The line as written: prefixed when usePrefix is on.
  [[nodiscard]] static std::string GetLogFormat(std::string_view str);

 private:
  static void Write(Stage::LogLevel level, std::string_view text, bool withStack);
  static void WriteFormatted(ILogger& receiver, Stage::LogLevel level, std::string_view format,
                             std::span<const Utility::FormatArg> args, bool withStack);
  template <class First, class... Items>
  static void Emit(Stage::LogLevel level, bool withStack, const First& first, const Items&... items) {
    constexpr bool text = std::is_convertible_v<const First&, std::string_view>;
    if constexpr (sizeof...(Items) == 0 && text) {
      Write(level, first, withStack);
    } else if constexpr (sizeof...(Items) == 0) {
      static_assert(LoggableObject<First>, "a value logged alone must be formattable");
      Write(level, Utility::Format("{0}", first), withStack);
    } else if constexpr (sizeof...(Items) == 1 && (std::same_as<Items, std::span<const Utility::FormatArg>> && ...)) {
      static_assert(text, "the first of several items is the format");
      if (const auto receiver = logger.Borrow()) WriteFormatted(*receiver.get(), level, first, items..., withStack);
    } else {
      static_assert(text, "the first of several items is the format");
      // Nothing is formatted when no logger would take the line.
      if (const auto receiver = logger.Borrow())
        WriteFormatted(*receiver.get(), level, first, std::span<const Utility::FormatArg>(List(items...)), withStack);
    }
  }
  template <class... Args>
  static auto List(const Args&... args) {
    return std::array<Utility::FormatArg, sizeof...(Args)>{Utility::FormatArg(args)...};
  }
};

}  // namespace Framework::Debugger
