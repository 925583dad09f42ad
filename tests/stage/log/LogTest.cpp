#include "stage/log/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace Stage {

// Outside the unnamed namespace so that its name is in the symbol table.
[[gnu::noinline]] std::string StackFromANamedCaller() {
  // The capture has to run in a frame of this function, hence noinline; once inlined, the stack
  // would name the test instead.
  std::string stack = CaptureStackText();
  asm volatile("");  // keeps the call from becoming a tail call
  return stack;
}

namespace {

struct Line {
  // Owned copies, since the handler gets views that need not outlive the call.
  std::string text;
  std::string stack;
  LogLevel level;
};

// Collects lines while alive; keeps standard error quiet during the test.
class Recorder {
 public:
  Recorder()
      : token_(Log::Subscribe([this](std::string_view t, std::string_view s, LogLevel l) {
          const std::scoped_lock lock(mutex_);
          lines_.push_back({std::string(t), std::string(s), l});
        })) {
    Log::SetEchoToStandardError(false);
  }
  ~Recorder() {
    Log::Unsubscribe(token_);
    Log::SetEchoToStandardError(true);
  }
  std::vector<Line> lines() const {
    const std::scoped_lock lock(mutex_);
    return lines_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
  // Declared last: members are built in order, so the mutex and the vector exist before the
  // handler that uses them is subscribed.
  Log::Token token_;
};

TEST(Log, LevelsKeepTheirEngineNumbers) {
  // Spelled out by number, so adding or reordering a level in the middle fails here.
  EXPECT_EQ(static_cast<int>(LogLevel::Error), 0);
  EXPECT_EQ(static_cast<int>(LogLevel::Assert), 1);
  EXPECT_EQ(static_cast<int>(LogLevel::Warning), 2);
  EXPECT_EQ(static_cast<int>(LogLevel::Info), 3);
  EXPECT_EQ(static_cast<int>(LogLevel::Exception), 4);
}

TEST(Log, EachFormCarriesItsLevelAndWarningsAndErrorsCarryAStack) {
  const Recorder recorder;
  Log::Info("info line");
  Log::Warning("warning line");
  Log::Error("error line");
  Log::Exception(std::runtime_error("boom"));
  const auto lines = recorder.lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].level, LogLevel::Info);
  EXPECT_TRUE(lines[0].stack.empty());
  EXPECT_EQ(lines[1].level, LogLevel::Warning);
  EXPECT_FALSE(lines[1].stack.empty());
  EXPECT_EQ(lines[2].level, LogLevel::Error);
  EXPECT_FALSE(lines[2].stack.empty());
  // The text of an exception line is its what().
  EXPECT_EQ(lines[3].text, "boom");
  EXPECT_EQ(lines[3].level, LogLevel::Exception);
}

TEST(Log, StackTextNamesTheCallingFunction) {
  const std::string stack = StackFromANamedCaller();
  // The text must begin with the caller, so the capturing function's own frame is left out.
  EXPECT_TRUE(stack.starts_with("Stage::StackFromANamedCaller")) << stack;
  EXPECT_EQ(stack.find("CaptureStackText"), std::string::npos) << stack;
}

// A screen of frames under each expected error would bury the message that matters.
TEST(Log, StandardErrorShowsStackTextsOnlyWhenAsked) {
  // With the echo off, the captured text would be empty and the checks below meaningless.
  ASSERT_TRUE(Log::EchoToStandardError());
  const bool before = Log::EchoStackTexts();
  for (const bool asked : {false, true}) {
    SCOPED_TRACE(asked);
    Log::SetEchoStackTexts(asked);
    std::string stack;
    const auto token = Log::Subscribe([&](std::string_view, std::string_view s, LogLevel) { stack = s; });
    ::testing::internal::CaptureStderr();
    Log::Error("an error line");
    const std::string echoed = ::testing::internal::GetCapturedStderr();
    Log::Unsubscribe(token);
    ASSERT_FALSE(stack.empty()) << "subscribers always get the stack text";
    // One frame is enough as a marker: it is in the echo when stacks were asked for and absent
    // otherwise.
    const std::string firstFrame = stack.substr(0, stack.find('\n'));
    // A search from position 0 backwards matches just at the start, so the line itself must come
    // first.
    EXPECT_EQ(echoed.rfind("[error] an error line\n", 0), 0u) << echoed;
    EXPECT_EQ(echoed.find(firstFrame) != std::string::npos, asked) << echoed;
  }
  Log::SetEchoStackTexts(before);
}

TEST(Log, UnsubscribedHandlersGetNoMoreLines) {
  Log::SetEchoToStandardError(false);
  int calls = 0;
  const auto token = Log::Subscribe([&](std::string_view, std::string_view, LogLevel) { ++calls; });
  Log::Info("one");
  Log::Unsubscribe(token);
  Log::Unsubscribe(token);  // twice is harmless
  Log::Info("two");
  Log::SetEchoToStandardError(true);
  EXPECT_EQ(calls, 1);
}

TEST(Log, AHandlerMayUnsubscribeItselfAndAThrowingHandlerDoesNotStopOthers) {
  const Recorder recorder;
  Log::Token self = 0;
  int selfCalls = 0;
  self = Log::Subscribe([&](std::string_view, std::string_view, LogLevel) {
    ++selfCalls;
    Log::Unsubscribe(self);
  });
  const auto thrower =
      Log::Subscribe([](std::string_view, std::string_view, LogLevel) { throw std::runtime_error("handler fault"); });
  Log::Info("a");
  Log::Info("b");
  Log::Unsubscribe(thrower);
  EXPECT_EQ(selfCalls, 1);
  EXPECT_EQ(recorder.lines().size(), 2u);
}

TEST(Log, AHandlerWritingToTheLogDoesNotRecurse) {
  const Recorder recorder;
  const auto echo = Log::Subscribe([](std::string_view, std::string_view, LogLevel) { Log::Info("again"); });
  Log::Info("first");
  Log::Unsubscribe(echo);
  const auto lines = recorder.lines();
  // The "again" written inside a handler does not reach the recorder.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "first");
}

TEST(Log, LinesFromManyThreadsAllArriveWhileSubscribersChange) {
  const Recorder recorder;
  constexpr int kThreads = 8;
  constexpr int kLines = 2000;
  std::atomic<bool> stop{false};
  // Keeps adding and removing a handler, so the subscriber list changes under the writers.
  std::thread churn([&] {
    while (!stop) Log::Unsubscribe(Log::Subscribe([](std::string_view, std::string_view, LogLevel) {}));
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([] {
      for (int i = 0; i < kLines; ++i) Log::Write(LogLevel::Info, "x", {});
    });
  }
  // Writers are joined first so that the churn lasts as long as they write. The count is read
  // after every thread has ended: 8 times 2000 is 16000.
  for (auto& w : writers) w.join();
  stop = true;
  churn.join();
  EXPECT_EQ(recorder.lines().size(), static_cast<std::size_t>(kThreads * kLines));
}

}  // namespace
}  // namespace Stage
