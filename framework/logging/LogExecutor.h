#pragma once
// The file logger: callers only queue their lines; one writer thread appends them to
// <RealDirRoot>/Logs/log in the order they were queued. Queued lines are appended to one
// text, so a line costs its caller a copy and no allocation of its own.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "framework/logging/FileLog.h"
#include "framework/logging/ILogger.h"

namespace Framework::Debugger {

class LogExecutor final : public ILogger {
 public:
  static constexpr std::string_view _logDir = "Logs";
  static constexpr std::string_view _logFile = "log";

  // Opens the log file under FileUtility::RealDirRoot and starts the writer.
  LogExecutor();
  ~LogExecutor() override;
  LogExecutor(const LogExecutor&) = delete;
  LogExecutor& operator=(const LogExecutor&) = delete;

  // Queues one line and returns at once.
  void Log(std::string str);
  // The line, then the stack text when there is one; the level is not written.
  void Log(std::string msg, std::string stack, Stage::LogLevel type) override;
  void LogView(std::string_view msg, std::string_view stack, Stage::LogLevel type) override;

  // Waits until every line queued before the call is in the file.
  void Flush();
  // Writes what is still queued, stops the writer and closes the file. Later lines are dropped.
  void Release();

  [[nodiscard]] const std::filesystem::path& path() const { return _fileLog.path(); }

 private:
  void Run(const std::stop_token& stop);
  void Queue(std::string_view line, std::string_view stack);

  FileLog _fileLog;
  std::mutex mutex_;
  std::condition_variable_any queued_;  // the writer waits here while the queue is empty
  std::condition_variable written_;     // Flush waits here
  std::string _logQueue;                // the queued lines, each ended by a line break
  std::uint64_t queuedInText_ = 0;
  std::uint64_t queuedCount_ = 0;
  std::uint64_t writtenCount_ = 0;
  bool writerWaiting_ = false;
  int flushWaiters_ = 0;
  bool released_ = false;
  const std::string* _curLogStr = nullptr;  // the lines being written; null between batches
  std::stop_source _tokenSource;
  std::jthread writer_;
};

}  // namespace Framework::Debugger
