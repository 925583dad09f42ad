#include "framework/logging/LogExecutor.h"

#include <array>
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

constexpr std::size_t kKeptQueueCapacity = 1 << 20;
// The writer's prefix caches, one for each of as many threads logging at once.
constexpr std::size_t kPrefixCaches = 16;

}  // namespace

LogExecutor::LogExecutor(std::chrono::steady_clock::duration collectFor)
    : _fileLog(PrepareLogFile()), collectFor_(collectFor), writer_([this](const std::stop_token& stop) { Run(stop); }) {
  _tokenSource = writer_.get_stop_source();
}

LogExecutor::~LogExecutor() { Release(); }

void LogExecutor::Log(std::string str) {
  Queue([&](LineQueue& queue) { queue.PushText(str); }, {});
}

void LogExecutor::Log(std::string msg, std::string stack, Stage::LogLevel /*type*/) {
  Queue([&](LineQueue& queue) { queue.PushText(msg); }, stack);
}

void LogExecutor::LogView(std::string_view msg, std::string_view stack, Stage::LogLevel /*type*/) {
  Queue([&](LineQueue& queue) { queue.PushText(msg); }, stack);
}

void LogExecutor::LogItems(const LineItems& items, std::string_view stack, Stage::LogLevel /*type*/) {
  Queue([&](LineQueue& queue) { queue.PushItems(items); }, stack);
}

template <class Push>
void LogExecutor::Queue(const Push& push, std::string_view stack) {
  bool wake = false;
  {
    const std::scoped_lock lock(mutex_);
    if (released_) return;
    push(_logQueue);
    ++queuedInText_;
    if (!stack.empty()) {
      _logQueue.PushText(stack);
      ++queuedInText_;
    }
    queuedCount_ += stack.empty() ? 1u : 2u;
    // A sleeping writer is woken by the first line; a collecting one only by a large queue,
    // and only once.
    if (writerAsleep_ || (!writeNow_ && _logQueue.size() >= kWakeAtBytes)) {
      wake = true;
      writerAsleep_ = false;
      writeNow_ = true;
    }
  }
  if (wake) queued_.notify_one();
}

void LogExecutor::WriteOut(const LineQueue& lines, std::span<PrefixCache> prefixes, std::string& text) {
  text.clear();
  lines.AppendTextTo(text, prefixes);
  _curLogStr = &text;
  _fileLog.WriteText(text);
  _curLogStr = nullptr;
}

void LogExecutor::Run(const std::stop_token& stop) {
  LineQueue batch;
  std::string text;
  std::array<PrefixCache, kPrefixCaches> prefixes;
  std::uint64_t lines = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    if (lines > 0) {
      writtenCount_ += lines;
      lines = 0;
      if (flushWaiters_ > 0) written_.notify_all();
      // The emptied queue goes back to the callers with its room; a burst's room is let go.
      if (batch.capacity() > kKeptQueueCapacity) batch = LineQueue();
      if (text.capacity() > kKeptQueueCapacity) std::string().swap(text);
      batch.clear();
      // Lines queued from now on are Release's to write.
      if (stop.stop_requested()) return;
      queued_.wait_for(lock, stop, collectFor_, [this] { return writeNow_; });
    }
    if (_logQueue.empty()) {
      writerAsleep_ = true;
      const bool queued = queued_.wait(lock, stop, [this] { return !_logQueue.empty(); });
      writerAsleep_ = false;
      if (!queued) return;
    }
    writeNow_ = false;
    batch.swap(_logQueue);
    std::swap(lines, queuedInText_);
    lock.unlock();
    WriteOut(batch, prefixes, text);
    // The queue goes back to the callers, who queue their next lines into it. Only read, its
    // memory would stay shared with their cache, and every line would stall on taking it
    // back; overwritten here, it is fetched ahead as they fill it.
    batch.Overwrite();
    lock.lock();
  }
}

void LogExecutor::Flush() {
  std::unique_lock lock(mutex_);
  const auto target = queuedCount_;
  if (writtenCount_ >= target || released_) return;
  ++flushWaiters_;
  // The writer need not finish collecting first.
  writeNow_ = true;
  queued_.notify_one();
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
  LineQueue rest;
  {
    const std::scoped_lock lock(mutex_);
    released_ = true;
    rest.swap(_logQueue);
    writtenCount_ += queuedInText_;
    queuedInText_ = 0;
    written_.notify_all();
  }
  // The writer has gone; the lines that were still queued are written here.
  std::array<PrefixCache, kPrefixCaches> prefixes;
  std::string text;
  WriteOut(rest, prefixes, text);
  _fileLog.Release();
}

}  // namespace Framework::Debugger
