#include "framework/logging/LoggerSlot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/logging/Debugger.h"

namespace Framework::Debugger {
namespace {

// Counts the calls it is inside; its destructor notes whether it was destroyed during one.
struct Watched final : ILogger {
  explicit Watched(std::atomic<int>& destroyedInCall) : destroyedInCall_(destroyedInCall) {}
  ~Watched() override {
    if (inCall.load() != 0) ++destroyedInCall_;
  }
  void Log(std::string, std::string, Stage::LogLevel) override {
    ++inCall;
    // Long enough for a replacement to overlap it.
    for (int i = 0; i < 200; ++i) std::this_thread::yield();
    ++lines;
    --inCall;
  }
  std::atomic<int> inCall{0};
  std::atomic<int> lines{0};
  std::atomic<int>& destroyedInCall_;
};

TEST(LoggerSlotTest, StoresLoadsAndExchangesAsASharedPointerDoes) {
  LoggerSlot slot;
  std::atomic<int> unused{0};
  EXPECT_EQ(slot.load(), nullptr);
  EXPECT_FALSE(slot.Borrow());
  const auto first = std::make_shared<Watched>(unused);
  slot = first;
  EXPECT_EQ(slot.load(), first);
  EXPECT_EQ(slot.Borrow().get(), first.get());
  const auto second = std::make_shared<Watched>(unused);
  EXPECT_EQ(slot.exchange(second), first);
  EXPECT_EQ(std::shared_ptr<ILogger>(slot), second);
  slot.store(nullptr);
  EXPECT_EQ(slot.load(), nullptr);
  EXPECT_EQ(second.use_count(), 1);
}

TEST(LoggerSlotTest, ALoggerReplacedOutsideAnyCallIsGoneWhenStoreReturns) {
  LoggerSlot slot;
  std::atomic<int> unused{0};
  std::weak_ptr<ILogger> weak;
  {
    auto logger = std::make_shared<Watched>(unused);
    weak = logger;
    slot.store(std::move(logger));
  }
  slot.Borrow()->Log("line", {}, Stage::LogLevel::Info);
  slot.store(nullptr);
  EXPECT_TRUE(weak.expired());
}

TEST(LoggerSlotTest, ALoggerIsNeverDestroyedWhileAnotherThreadHandsItALine) {
  LoggerSlot slot;
  std::atomic<int> destroyedInCall{0};
  std::atomic<int> lines{0};
  std::atomic<bool> stop{false};
  slot.store(std::make_shared<Watched>(destroyedInCall));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      while (!stop.load()) {
        if (const auto logger = slot.Borrow()) {
          logger->Log("line", {}, Stage::LogLevel::Info);
          ++lines;
        }
      }
    });
  }
  // Each replacement lets the previous logger go at once unless a call still holds it. The
  // replacements go on until the threads have handed over lines, however late they start.
  for (int i = 0; i < 300 || lines.load() < 1000; ++i) slot.store(std::make_shared<Watched>(destroyedInCall));
  stop = true;
  for (auto& thread : threads) thread.join();
  slot.store(nullptr);
  EXPECT_EQ(destroyedInCall.load(), 0);
}

// Replaces the installed logger with none from inside its own call, then goes on using itself.
struct RemovesItself final : ILogger {
  explicit RemovesItself(LoggerSlot& slot) : slot_(slot) {}
  void Log(std::string msg, std::string, Stage::LogLevel) override {
    slot_.store(nullptr);
    lines.push_back(std::move(msg));
    aliveAfterStore = !self.expired();
  }
  LoggerSlot& slot_;
  std::weak_ptr<ILogger> self;
  std::vector<std::string> lines;
  bool aliveAfterStore = false;
};

TEST(LoggerSlotTest, ALoggerThatRemovesItselfDuringACallLivesUntilTheCallEnds) {
  LoggerSlot slot;
  auto logger = std::make_shared<RemovesItself>(slot);
  logger->self = logger;
  const std::weak_ptr<ILogger> weak = logger;
  const RemovesItself* raw = logger.get();
  slot.store(std::move(logger));
  {
    const auto borrowed = slot.Borrow();
    borrowed->Log("last", {}, Stage::LogLevel::Info);
    EXPECT_TRUE(raw->aliveAfterStore);
    EXPECT_EQ(raw->lines, std::vector<std::string>{"last"});
    EXPECT_FALSE(weak.expired());
  }
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(slot.Borrow());
}

// Logs from inside each call until it is `depth` calls deep.
struct Recursive final : ILogger {
  explicit Recursive(int depth) : depth_(depth) {}
  void Log(std::string msg, std::string, Stage::LogLevel) override { lines.push_back(std::move(msg)); }
  void LogView(std::string_view msg, std::string_view, Stage::LogLevel) override {
    if (++inside_ < depth_) Debugger::Log("depth {0}", inside_);
    lines.emplace_back(msg);
  }
  int depth_;
  int inside_ = 0;
  std::vector<std::string> lines;
};

TEST(LoggerSlotTest, LinesLoggedFromInsideTheLoggerArriveAtAnyDepth) {
  for (const int depth : {2, 8, 9, 30}) {
    SCOPED_TRACE(depth);
    auto logger = std::make_shared<Recursive>(depth);
    Debugger::logger = logger;
    Debugger::Log("depth {0}", 0);
    Debugger::logger = std::shared_ptr<ILogger>();
    ASSERT_EQ(logger->lines.size(), static_cast<std::size_t>(depth));
    // The innermost line is handed over first.
    for (int i = 0; i < depth; ++i)
      EXPECT_EQ(logger->lines[static_cast<std::size_t>(i)], "depth " + std::to_string(depth - 1 - i));
  }
}

}  // namespace
}  // namespace Framework::Debugger
