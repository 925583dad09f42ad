#pragma once
// Where the installed logger is held: replaced rarely, read for every line from any thread.
// It stores, loads and exchanges as an atomic shared pointer does. A line only borrows the
// logger: the borrowing thread marks the logger in a record of its own, which no other
// reader writes, instead of counting a reference every reader shares. Whoever replaces the
// logger waits until no other thread marks the old one before letting it go, so the old
// logger may be destroyed once store returns, as with a shared pointer.
#include <atomic>
#include <memory>
#include <mutex>

#include "framework/logging/ILogger.h"

namespace Framework::Debugger {

class LoggerSlot {
 public:
  struct Reader;

  // The logger for the borrow's lifetime; empty when none is installed.
  class Borrowed {
   public:
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;
    ~Borrowed();
    [[nodiscard]] ILogger* get() const { return logger_; }
    ILogger* operator->() const { return logger_; }
    explicit operator bool() const { return logger_ != nullptr; }

   private:
    friend class LoggerSlot;
    Borrowed(Reader& reader, ILogger* logger) : reader_(reader), logger_(logger) {}
    Reader& reader_;
    ILogger* logger_;
  };

  LoggerSlot() = default;
  LoggerSlot(const LoggerSlot&) = delete;
  LoggerSlot& operator=(const LoggerSlot&) = delete;
  ~LoggerSlot() = default;

  // Replaces the logger; the old one is let go once no other thread is handing it a line.
  void store(std::shared_ptr<ILogger> next, std::memory_order order = std::memory_order_seq_cst);
  std::shared_ptr<ILogger> exchange(std::shared_ptr<ILogger> next, std::memory_order order = std::memory_order_seq_cst);
  [[nodiscard]] std::shared_ptr<ILogger> load(std::memory_order order = std::memory_order_seq_cst) const;
  LoggerSlot& operator=(std::shared_ptr<ILogger> next) {
    store(std::move(next));
    return *this;
  }
  operator std::shared_ptr<ILogger>() const { return load(); }  // NOLINT: reads as the shared pointer did

  [[nodiscard]] Borrowed Borrow() const;

 private:
  std::atomic<ILogger*> current_{nullptr};
  mutable std::mutex mutex_;        // taken by store, exchange and load, never by a borrow
  std::shared_ptr<ILogger> owner_;  // keeps current_ alive
};

}  // namespace Framework::Debugger
