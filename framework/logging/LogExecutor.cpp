#include "framework/logging/LogExecutor.h"

#include <filesystem>
#include <system_error>

#include "stage/log/Log.h"
#include "storage/files/FileUtility.h"

namespace Framework::Debugger {
namespace {

std::filesystem::path PrepareLogFile() {
  const auto folder = std::filesystem::path(Utility::FileUtility::RealDirRoot()) / LogExecutor::_logDir;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) Stage::Log::Error("cannot create the log folder " + folder.string() + ": " + error.message());
  return folder / LogExecutor::_logFile;
}

}  // namespace

LogExecutor::LogExecutor() : _fileLog(PrepareLogFile()), writer_([this](const std::stop_token& stop) { Run(stop); }) {
  _tokenSource = writer_.get_stop_source();
}

LogExecutor::~LogExecutor() { Release(); }

void LogExecutor::Log(std::string str) {
  bool wake = false;
  {
    const std::scoped_lock lock(mutex_);
    if (released_) return;
    _logQueue.push_back(std::move(str));
    ++queuedCount_;
    wake = writerWaiting_;
    writerWaiting_ = false;
  }
  // Only a waiting writer needs the wake-up call; a busy one finds the line by itself.
  if (wake) queued_.notify_one();
}

void LogExecutor::Log(std::string msg, std::string stack, Stage::LogLevel /*type*/) {
  Log(std::move(msg));
  if (!stack.empty()) Log(std::move(stack));
}

void LogExecutor::Run(const std::stop_token& stop) {
  std::deque<std::string> batch;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      writtenCount_ += batch.size();
      if (flushWaiters_ > 0) written_.notify_all();
      batch.clear();
      writerWaiting_ = true;
      if (!queued_.wait(lock, stop, [this] { return !_logQueue.empty(); })) return;
      writerWaiting_ = false;
      batch.swap(_logQueue);
    }
    for (const auto& line : batch) {
      _curLogStr = &line;
      _fileLog.Write(line);
      _curLogStr = nullptr;
    }
  }
}

void LogExecutor::Flush() {
  std::unique_lock lock(mutex_);
  const auto target = queuedCount_;
  ++flushWaiters_;
  written_.wait(lock, [&] { return writtenCount_ >= target || released_; });
  --flushWaiters_;
}

void LogExecutor::Release() {
  {
    const std::scoped_lock lock(mutex_);
    if (released_) return;
  }
  _tokenSource.request_stop();
  if (writer_.joinable()) writer_.join();
  std::deque<std::string> rest;
  {
    const std::scoped_lock lock(mutex_);
    released_ = true;
    rest.swap(_logQueue);
    writtenCount_ += rest.size();
    written_.notify_all();
  }
  // The writer has gone; the lines that were still queued are written here.
  for (const auto& line : rest) _fileLog.Write(line);
  _fileLog.Release();
}

}  // namespace Framework::Debugger
