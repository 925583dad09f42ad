#pragma once
// The engine log: lines from any thread, each with a level and a stack text, delivered to
// every subscriber and echoed to standard error (the stack texts there only when asked).
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace Stage {

// Numbered as the engine numbers its log kinds; the numbers are part of the contract.
enum class LogLevel : int {
  Error = 0,
  Assert = 1,
  Warning = 2,
  Info = 3,
  Exception = 4,
};

[[nodiscard]] std::string_view LogLevelName(LogLevel level);

// Receives (text, stackText, level). Called on the thread that wrote the line.
using LogHandler = std::function<void(std::string_view text, std::string_view stackText, LogLevel level)>;

class Log {
 public:
  using Token = std::uint64_t;

  // Adds a subscriber; the token removes it again. Never returns 0.
  [[nodiscard]] static Token Subscribe(LogHandler handler);
  // Unknown or already removed tokens are ignored. After it returns, the handler is not
  // called again by lines written later (a delivery already under way may still finish).
  static void Unsubscribe(Token token);

  // The general form; the others fill in the level and the stack text.
  static void Write(LogLevel level, std::string_view text, std::string_view stackText);

  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Assert(std::string_view text);
  static void Exception(const std::exception& error);

  // Standard error gets every line unless turned off (benchmarks, noisy tests).
  static void SetEchoToStandardError(bool enabled);
  [[nodiscard]] static bool EchoToStandardError();
  // Standard error gets the lines' stack texts only when asked, here or with the environment
  // variable KORROW_LOG_STACKS=1: a screen of frames under every expected error would bury
  // the message that matters. Subscribers (the log file) always get them.
  static void SetEchoStackTexts(bool enabled);
  [[nodiscard]] static bool EchoStackTexts();
};

// The calling code's stack, one frame a line, innermost first, without the frames of the
// capturing functions themselves. `skipFrames` drops further frames of the caller's own.
[[nodiscard]] std::string CaptureStackText(int skipFrames = 0);

}  // namespace Stage
