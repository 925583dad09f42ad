#pragma once
// The file logger: callers only queue their lines; one writer thread appends them to
// <RealDirRoot>/Logs/log in the order they were queued. Queued lines are records in one
// block of memory, so a line costs its caller a copy and no allocation of its own; a line
// with items is queued as its format and a copy of the items, and the writer formats it.
//
// While lines keep coming the writer writes them in batches: after each batch it collects for
// a while before it writes again, and callers do not wake it for every line (a wake-up is a
// system call, several times the cost of queueing the line). It sleeps until the next line
// only once a whole collecting time passed with none. A large queue, Flush and Release cut
// the collecting time short.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "framework/logging/FileLog.h"
#include "framework/logging/ILogger.h"
#include "framework/logging/LineQueue.h"

namespace Framework::Debugger {

class LogExecutor final : public ILogger {
 public:
  static constexpr std::string_view _logDir = "Logs";
  static constexpr std::string_view _logFile = "log";

  // How long the writer collects lines after a batch before it writes the next.
  static constexpr std::chrono::milliseconds kCollectFor{5};
  // Queued text of this size wakes the writer before its collecting time is up.
  static constexpr std::size_t kWakeAtBytes = 128 * 1024;

  // Opens the log file under FileUtility::RealDirRoot and starts the writer.
  explicit LogExecutor(std::chrono::steady_clock::duration collectFor = kCollectFor);
  ~LogExecutor() override;
  LogExecutor(const LogExecutor&) = delete;
  LogExecutor& operator=(const LogExecutor&) = delete;

  // Queues one line and returns at once.
  void Log(std::string str);
  // The line, then the stack text when there is one; the level is not written.
  void Log(std::string msg, std::string stack, Stage::LogLevel type) override;
  void LogView(std::string_view msg, std::string_view stack, Stage::LogLevel type) override;
  void LogItems(const LineItems& items, std::string_view stack, Stage::LogLevel type) override;

  // Waits until every line queued before the call is in the file.
  void Flush();
  // Writes what is still queued, stops the writer and closes the file. Later lines are dropped.
  void Release();

  [[nodiscard]] const std::filesystem::path& path() const { return _fileLog.path(); }

 private:
  void Run(const std::stop_token& stop);
  template <class Push>
  void Queue(const Push& push, std::string_view stack);
  void WriteOut(const LineQueue& lines, std::span<PrefixCache> prefixes, std::string& text);

  FileLog _fileLog;
  std::mutex mutex_;
  std::condition_variable_any queued_;  // the writer collects and sleeps here
  std::condition_variable written_;     // Flush waits here
  LineQueue _logQueue;                  // the queued lines
  std::uint64_t queuedInText_ = 0;
  std::uint64_t queuedCount_ = 0;
  std::uint64_t writtenCount_ = 0;
  std::chrono::steady_clock::duration collectFor_;
  bool writerAsleep_ = false;  // waits for the next line without a time limit
  bool writeNow_ = false;      // the collecting time is cut short
  int flushWaiters_ = 0;
  bool released_ = false;
  const std::string* _curLogStr = nullptr;  // the lines being written; null between batches
  std::stop_source _tokenSource;
  std::jthread writer_;
};

}  // namespace Framework::Debugger
