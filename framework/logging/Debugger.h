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
#include "stage/log/Log.h"
#include "util/format/Format.h"

namespace Framework::Debugger {

template <class... Args>
concept FormatArgs = sizeof...(Args) >= 1 && (!std::same_as<std::decay_t<Args>, std::span<const Utility::FormatArg>> && ...);

template <class T>
concept LoggableObject = !std::is_convertible_v<const T&, std::string_view> &&
                         requires(const T& value) { Utility::FormatArg(value); };

class Debugger {
 public:
  static inline std::atomic<bool> usePrefix{false};
  static inline std::atomic<std::shared_ptr<ILogger>> logger;
  static constexpr std::string_view appLogSeparator = " ||...";
  static constexpr std::string_view PREFIX_FORMAT = "{0:yyyy/MM/dd HH:mm:ss:fff}:[{1}]{2}{3}";

  // Information, no stack. The formatted forms format first ("{0}" items).
  static void Log(std::string_view str) { Write(Stage::LogLevel::Info, str, false); }
  template <LoggableObject T>
  static void Log(const T& message) { Write(Stage::LogLevel::Info, Utility::Format("{0}", message), false); }
  template <class... Args>
    requires FormatArgs<Args...>
  static void Log(std::string_view format, const Args&... args) {
    if (HasLogger()) Log(format, std::span<const Utility::FormatArg>(List(args...)));
  }
  static void Log(std::string_view format, std::span<const Utility::FormatArg> param) {
    WriteFormatted(Stage::LogLevel::Info, format, param, false);
  }

  // Warnings carry the stack text of the calling code.
  static void LogWarning(std::string_view str) { Write(Stage::LogLevel::Warning, str, true); }
  template <LoggableObject T>
  static void LogWarning(const T& message) { Write(Stage::LogLevel::Warning, Utility::Format("{0}", message), true); }
  template <class... Args>
    requires FormatArgs<Args...>
  static void LogWarning(std::string_view format, const Args&... args) {
    if (HasLogger()) LogWarning(format, std::span<const Utility::FormatArg>(List(args...)));
  }
  static void LogWarning(std::string_view format, std::span<const Utility::FormatArg> param) {
    WriteFormatted(Stage::LogLevel::Warning, format, param, true);
  }

  // Errors carry the stack text of the calling code.
  static void LogError(std::string_view str) { Write(Stage::LogLevel::Error, str, true); }
  template <LoggableObject T>
  static void LogError(const T& message) { Write(Stage::LogLevel::Error, Utility::Format("{0}", message), true); }
  template <class... Args>
    requires FormatArgs<Args...>
  static void LogError(std::string_view format, const Args&... args) {
    if (HasLogger()) LogError(format, std::span<const Utility::FormatArg>(List(args...)));
  }
  static void LogError(std::string_view format, std::span<const Utility::FormatArg> param) {
    WriteFormatted(Stage::LogLevel::Error, format, param, true);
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
  [[nodiscard]] static bool HasLogger() { return logger.load(std::memory_order_acquire) != nullptr; }
  static void Write(Stage::LogLevel level, std::string_view text, bool withStack);
  static void WriteFormatted(Stage::LogLevel level, std::string_view format, std::span<const Utility::FormatArg> args,
                             bool withStack);
  template <class... Args>
  static auto List(const Args&... args) {
    return std::array<Utility::FormatArg, sizeof...(Args)>{Utility::FormatArg(args)...};
  }
};

}  // namespace Framework::Debugger
