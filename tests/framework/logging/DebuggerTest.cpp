/*
 * Drives the logging facade and the writer behind it: lines pass from Debugger to the installed
 * ILogger, usually a LogExecutor, which queues them and writes them to a file from its own thread.
 * Reading the file therefore needs a Flush or a Release first. The tests cover the text of the
 * lines, the stacks of warnings and errors, the redirected engine log, and then order and
 * completeness under many threads. The logger, the prefix, the redirect and the log folder are
 * process-wide, and the fixture puts them back after each test.
 */
#include "framework/logging/Debugger.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <ostream>
#include <regex>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "framework/logging/LogExecutor.h"
#include "stage/paths/Paths.h"
#include "storage/files/FileUtility.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace Framework::Debugger {
namespace {

// The file's whole lines: read while the writer appends, the last one may be only partly there.
std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  // getline succeeds on a last line without a line break but sets the end-of-file flag; testing
  // the flag drops that unfinished line.
  for (std::string line; std::getline(in, line) && !in.eof();) lines.push_back(line);
  return lines;
}

// A log folder of its own, a file logger installed, the prefix and the redirect off.
class DebuggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Utility::FileUtility::SetRealDirRoot(dir.path().string());
    Stage::Log::SetEchoToStandardError(false);
  }
  void TearDown() override {
    // The sources of lines are cut off first, so nothing new comes in while the executor writes
    // its queue and stops.
    Debugger::RedirectStageLog(false);
    Debugger::logger = std::shared_ptr<ILogger>();
    Debugger::usePrefix = false;
    if (executor) executor->Release();
    Utility::FileUtility::SetRealDirRoot({});
    Stage::Log::SetEchoToStandardError(true);
  }
  void Install(std::chrono::steady_clock::duration collectFor = LogExecutor::kCollectFor) {
    executor = std::make_shared<LogExecutor>(collectFor);
    Debugger::logger = executor;
  }
  std::vector<std::string> Written() {
    // The writer works on its own thread, so the file may lag behind until Flush returns.
    executor->Flush();
    return ReadLines(logFile());
  }
  [[nodiscard]] std::filesystem::path logFile() const { return dir / "Logs" / "log"; }

  // Declared before the executor and so destroyed after it: the folder outlives the fixture's
  // share of the writer.
  Testing::TempDir dir;
  std::shared_ptr<LogExecutor> executor;
};

TEST_F(DebuggerTest, PrefixedLinesCarryLocalTimeThreadAndSeparator) {
  Install();
  Debugger::usePrefix = true;
  Debugger::Log("hello");
  const auto lines = Written();
  ASSERT_EQ(lines.size(), 1u);
  const std::regex format(R"(^(\d{4})/(\d{2})/(\d{2}) (\d{2}):(\d{2}):(\d{2}):(\d{3}):\[(\d+)\] \|\|\.\.\.hello$)");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(lines[0], match, format)) << lines[0];
  // The line carries the kernel's thread id, not the value of std::thread::id.
  EXPECT_EQ(std::stol(match[8]), ::syscall(SYS_gettid));
}

TEST_F(DebuggerTest, WithoutThePrefixTextIsWrittenUnchanged) {
  Install();
  // Without items the text is not taken as a format, so its braces stay.
  Debugger::Log("plain {0} text");
  Debugger::Log("{0} of {1}", 3, "five");
  Debugger::Log("{0:f2}|{1:x2}|{2}", 2.5, std::uint8_t{255}, 'c');
  Debugger::Log(42);
  const Utility::FormatArg param[] = {1, 2, 3, 4};
  // A span counts as the list of items itself, so {3} picks the 4 and the line reads 4321.
  Debugger::Log("{3}{2}{1}{0}", std::span<const Utility::FormatArg>(param));
  EXPECT_EQ(Written(), (std::vector<std::string>{"plain {0} text", "3 of five", "2.50|ff|c", "42", "4321"}));
}

// Streams as its own text, which the line keeps as a copy.
struct Tile {
  int row;
  int column;
};
std::ostream& operator<<(std::ostream& out, const Tile& tile) {
  return out << "tile(" << tile.row << "," << tile.column << ")";
}

TEST_F(DebuggerTest, ItemsWrittenByTheWriterReadAsTheFormatterWritesThem) {
  Install();
  std::vector<std::string> expected;
  // Sends each format both ways, through the log and straight through the formatter, so the
  // writer's text is held against the formatter's and not against literals.
  const auto check = [&](std::string_view format, const auto&... items) {
    Debugger::Log(format, items...);
    expected.push_back(Utility::Format(format, items...));
  };
  std::string owned = "owned text";
  // Negative values of each width in hex: an int8 widened on its way to the writer could come out
  // with more digits than the formatter gives.
  check("{0:x2} {1:x4} {2:x8} {3:x}", std::int8_t{-1}, std::int16_t{-2}, std::int32_t{-3}, std::int64_t{-4});
  check("{0:x2} {1:x4} {2:X8} {3}", std::uint8_t{250}, std::uint16_t{65535}, 0xABCDu, std::uint64_t{1} << 63);
  check("{0}|{1}|{2:f3}|{3:e2}|{4}", true, 'q', 1.5f, -2.25e-7, 0.1);
  check("{0:yyyy-MM-dd HH:mm:ss.fff}", Utility::DateTime{2026, 12, 31, 23, 59, 58, 7});
  check("{0} and {1} and {2}, {3,6}|{4,-4}|", owned, std::string_view("a view"), "a literal", 42, 'x');
  check("{0} at {1}", Tile{3, 4}, std::string());
  check("{{{0}}} {9}", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
  // The line was logged with the old text; if only a reference had been queued, the writer could
  // pick up this change.
  owned = "changed after the call";
  EXPECT_EQ(Written(), expected);
}

TEST_F(DebuggerTest, EachThreadsLinesCarryItsOwnThreadId) {
  Install();
  Debugger::usePrefix = true;
  // More threads than the writer keeps prefixes for.
  constexpr int kThreads = 40;
  // Sized before the threads start, and each thread writes only its own slot, so no lock is
  // needed; the joins make the values readable here.
  std::vector<long> ids(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &ids] {
      ids[static_cast<std::size_t>(t)] = ::syscall(SYS_gettid);
      for (int i = 0; i < 3; ++i) Debugger::Log("thread {0} line {1}", t, i);
    });
  }
  for (auto& thread : threads) thread.join();
  const auto lines = Written();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * 3));
  const std::regex format(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}:\d{3}:\[(\d+)\] \|\|\.\.\.thread (\d+) line \d$)");
  for (const auto& line : lines) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, format)) << line;
    EXPECT_EQ(std::stol(match[1]), ids[static_cast<std::size_t>(std::stoi(match[2]))]) << line;
  }
}

TEST_F(DebuggerTest, ABadFormatIsWrittenRawWithTheReason) {
  Install();
  // Only item 0 exists, so {1} cannot be filled; the text is kept as it is and the reason follows
  // after a bracket.
  Debugger::Log("{1} needs two", 1);
  const auto lines = Written();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("{1} needs two [", 0), 0u) << lines[0];
}

TEST_F(DebuggerTest, WarningsAndErrorsWriteTheLineThenTheStackText) {
  Install();
  Debugger::LogWarning("careful");
  Debugger::LogError("broken {0}", 7);
  const auto lines = Written();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "careful");
  // The stack follows at once: frames, one a line, then the error line.
  std::size_t i = 1;
  while (i < lines.size() && lines[i] != "broken 7") ++i;
  ASSERT_LT(i, lines.size());
  EXPECT_GT(i, 1u);
  EXPECT_LT(i + 1, lines.size());  // the error's stack
}

// What the facade hands its logger, line by line.
struct Recorder final : ILogger {
  struct Line {
    std::string text;
    bool stack;
    Stage::LogLevel level;
  };
  void Log(std::string msg, std::string stack, Stage::LogLevel type) override {
    // Only whether there was a stack is kept, since its text differs from build to build.
    lines.push_back({std::move(msg), !stack.empty(), type});
  }
  std::vector<Line> lines;
};

// A logger that logs a line of its own before it reads the one it was lent.
struct LogsFirst final : ILogger {
  void Log(std::string msg, std::string, Stage::LogLevel) override { lines.push_back(std::move(msg)); }
  void LogView(std::string_view msg, std::string_view, Stage::LogLevel) override {
    // The nested Log comes back into this method; the flag ends the recursion after one round.
    if (!inside) {
      inside = true;
      Debugger::Log("inner {0} {1}", 2, "lines");
      inside = false;
    }
    // msg is only lent, and it is read after the nested call: if the inner line were built in the
    // same memory, the outer text would be overwritten by now.
    lines.emplace_back(msg);
  }
  bool inside = false;
  std::vector<std::string> lines;
};

TEST_F(DebuggerTest, ALoggerThatLogsWhileHandedALineStillGetsThatLineWhole) {
  auto logger = std::make_shared<LogsFirst>();
  Debugger::logger = logger;
  Debugger::Log("outer {0}", 1);
  EXPECT_EQ(logger->lines, (std::vector<std::string>{"inner 2 lines", "outer 1"}));
  Debugger::Log("again {0}", 3);
  EXPECT_EQ(logger->lines.back(), "again 3");
}

TEST_F(DebuggerTest, EveryLevelTakesATextAValueItemsOrASpanOfThem) {
  using Stage::LogLevel;
  const Utility::FormatArg items[] = {"two", 1};
  const std::span<const Utility::FormatArg> span(items);
  struct Level {
    LogLevel level;
    bool stack;
    std::function<void()> text, value, listed, spanned;
  };
  const Level levels[] = {
      {LogLevel::Info, false, [] { Debugger::Log("text {0}"); }, [] { Debugger::Log(2.5); },
       [] { Debugger::Log("{1}-{0}", "two", 1); }, [&] { Debugger::Log("{1}-{0}", span); }},
      {LogLevel::Warning, true, [] { Debugger::LogWarning("text {0}"); }, [] { Debugger::LogWarning(2.5); },
       [] { Debugger::LogWarning("{1}-{0}", "two", 1); }, [&] { Debugger::LogWarning("{1}-{0}", span); }},
      {LogLevel::Error, true, [] { Debugger::LogError("text {0}"); }, [] { Debugger::LogError(2.5); },
       [] { Debugger::LogError("{1}-{0}", "two", 1); }, [&] { Debugger::LogError("{1}-{0}", span); }},
  };
  for (const Level& l : levels) {
    SCOPED_TRACE(std::string(Stage::LogLevelName(l.level)));
    auto recorder = std::make_shared<Recorder>();
    Debugger::logger = recorder;
    // Each form adds one line, in the order text, value, items, span; a text alone keeps its {0},
    // and {1}-{0} turns the items round to 1-two.
    for (const auto& form : {l.text, l.value, l.listed, l.spanned}) form();
    ASSERT_EQ(recorder->lines.size(), 4u);
    const char* expected[] = {"text {0}", "2.5", "1-two", "1-two"};
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(recorder->lines[i].text, expected[i]) << i;
      EXPECT_EQ(recorder->lines[i].stack, l.stack) << i;
      EXPECT_EQ(recorder->lines[i].level, l.level) << i;
    }
  }
}

TEST_F(DebuggerTest, ExceptionsWriteTheirMessageAndAStack) {
  Install();
  Debugger::LogException(std::runtime_error("bad thing"));
  Debugger::LogException("while loading: ", std::runtime_error("no file"));
  const auto lines = Written();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "bad thing");
  // Searched for rather than indexed, since the first exception's stack has no fixed length.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "while loading: no file"), lines.end());
}

TEST_F(DebuggerTest, EngineInformationLinesDropTheirStackAndErrorsKeepIt) {
  Install();
  Debugger::RedirectStageLog(true);
  Debugger::RedirectStageLog(true);  // twice subscribes once
  // This stack must be missing from the file, while those of the error and the assert below follow
  // their lines.
  Stage::Log::Write(Stage::LogLevel::Info, "engine info", "info stack");
  Stage::Log::Write(Stage::LogLevel::Error, "engine error", "error stack");
  Stage::Log::Write(Stage::LogLevel::Assert, "engine assert", "assert stack");
  Debugger::RedirectStageLog(false);
  Stage::Log::Write(Stage::LogLevel::Info, "not redirected", "");
  EXPECT_EQ(Written(),
            (std::vector<std::string>{"engine info", "engine error", "error stack", "engine assert", "assert stack"}));
}

TEST_F(DebuggerTest, EngineLinesArePrefixedToo) {
  Install();
  Debugger::usePrefix = true;
  Debugger::RedirectStageLog(true);
  Stage::Log::Info("from the engine");
  const auto lines = Written();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].ends_with("] ||...from the engine")) << lines[0];
}

TEST_F(DebuggerTest, LoggingBeforeALoggerIsInstalledWritesNothing) {
  Debugger::RedirectStageLog(true);
  EXPECT_NO_THROW(Debugger::Log("lost {0}", 1));
  EXPECT_NO_THROW(Debugger::LogError("lost"));
  Stage::Log::Error("engine line");
  EXPECT_FALSE(std::filesystem::exists(logFile()));
  // Lines logged before this point are lost, not held back: the file starts with the next one.
  Install();
  Debugger::Log("kept");
  EXPECT_EQ(Written(), std::vector<std::string>{"kept"});
}

TEST_F(DebuggerTest, ASecondRunAppendsToTheSameFile) {
  Install();
  Debugger::Log("first run");
  // The first writer has to finish with the file before the second one opens it.
  executor->Release();
  Install();
  Debugger::Log("second run");
  EXPECT_EQ(Written(), (std::vector<std::string>{"first run", "second run"}));
}

TEST_F(DebuggerTest, ReleaseWritesWhatIsQueuedAndDropsLaterLines) {
  Install();
  for (int i = 0; i < 1000; ++i) executor->Log("line " + std::to_string(i));
  executor->Release();
  executor->Log("after release");
  executor->Flush();  // returns at once once released
  const auto lines = ReadLines(logFile());
  ASSERT_EQ(lines.size(), 1000u);
  EXPECT_EQ(lines.back(), "line 999");
}

TEST_F(DebuggerTest, EightThreadsOfAHundredThousandLinesAllArriveInTheirOrder) {
  Install();
  constexpr int kThreads = 8;
  constexpr int kLines = 100000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) Debugger::Log("{0} {1}", t, i);
    });
  }
  for (auto& thread : threads) thread.join();
  const auto lines = Written();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
  std::vector<int> next(kThreads, 0);
  for (const auto& line : lines) {
    const auto blank = line.find(' ');
    const int t = std::stoi(line.substr(0, blank));
    const int i = std::stoi(line.substr(blank + 1));
    ASSERT_EQ(i, next[static_cast<std::size_t>(t)]) << "thread " << t;
    ++next[static_cast<std::size_t>(t)];
  }
}

// Ends the run with a message when the scope it guards does not end within a minute: a wake-up
// that never comes would otherwise hang the test.
class Watchdog {
 public:
  // The thread starts inside this initialiser and uses the other members, which is why thread_ is
  // declared last and so built after them.
  explicit Watchdog(const char* what)
      : thread_([this, what] {
          std::unique_lock lock(mutex_);
          // The condition is tested before waiting too, so an end that comes before this thread is
          // running is not missed.
          if (!done_changed_.wait_for(lock, std::chrono::minutes(1), [this] { return done_; })) {
            std::fprintf(stderr, "%s did not return\n", what);
            std::abort();
          }
        }) {}
  ~Watchdog() {
    {
      // The flag is set under the lock so the change cannot slip between the test and the wait,
      // and the lock is given up before join, since the thread needs it to wake.
      const std::scoped_lock lock(mutex_);
      done_ = true;
    }
    done_changed_.notify_one();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable done_changed_;
  bool done_ = false;
  std::thread thread_;
};

// The writer would collect for an hour after each batch: only a wake-up writes sooner.
constexpr auto kAnHour = std::chrono::hours(1);

TEST_F(DebuggerTest, FlushGetsTheLinesQueuedWhileTheWriterCollects) {
  Install(kAnHour);
  const Watchdog watchdog("Flush");
  Debugger::Log("first");
  EXPECT_EQ(Written(), std::vector<std::string>{"first"});
  // The writer has written a batch and collects now.
  Debugger::Log("second");
  Debugger::Log("third");
  // With an hour still to collect, these two can only be here because Flush woke the writer.
  EXPECT_EQ(Written(), (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(DebuggerTest, ReleaseWritesTheLinesQueuedWhileTheWriterCollects) {
  Install(kAnHour);
  const Watchdog watchdog("Release");
  executor->Log("first");
  executor->Flush();
  for (int i = 0; i < 100; ++i) executor->Log("line " + std::to_string(i));
  executor->Release();
  const auto lines = ReadLines(logFile());
  ASSERT_EQ(lines.size(), 101u);
  EXPECT_EQ(lines.back(), "line 99");
}

TEST_F(DebuggerTest, ALargeQueueIsWrittenWithoutWaitingForTheCollectingTime) {
  Install(kAnHour);
  executor->Log("first");
  executor->Flush();
  // Whatever the writer takes when it wakes, what it leaves wakes it again once it passes the
  // size, so that less than that size stays queued. Lines are a thousand bytes with their break.
  const std::size_t linesInWakeSize = LogExecutor::kWakeAtBytes / 1000 + 1;
  const std::size_t count = 10 * linesInWakeSize;
  const std::string line(999, 'x');
  for (std::size_t i = 0; i < count; ++i) executor->Log(line);
  const Watchdog watchdog("The writer");
  // The 6 bytes are first with its line break. The wait ends once no more than one waking size of
  // lines can be left in the queue.
  const auto atLeast = static_cast<std::uintmax_t>(6 + (count - linesInWakeSize) * 1000);
  while (std::filesystem::file_size(logFile()) < atLeast) std::this_thread::yield();
  executor->Release();
  EXPECT_EQ(std::filesystem::file_size(logFile()), 6 + count * 1000);
}

TEST_F(DebuggerTest, LinesFromManyThreadsArriveInTheirOrderAndFlushWaitsForEachThreadsLines) {
  constexpr int kThreads = 4;
  constexpr int kLines = 20000;
  for (const auto collectFor :
       {std::chrono::steady_clock::duration::zero(),
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(LogExecutor::kCollectFor),
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(kAnHour)}) {
    SCOPED_TRACE(collectFor.count());
    // The writer appends, so each round starts without the file and counts its own lines only.
    std::filesystem::remove(logFile());
    Install(collectFor);
    const Watchdog watchdog("Flush");
    std::array<std::atomic<int>, kThreads> logged{};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([t, &logged] {
        for (int i = 0; i < kLines; ++i) {
          Debugger::Log("{0} {1}", t, i);
          // Stored after Log has returned, so the count never runs ahead of the lines handed over.
          logged[static_cast<std::size_t>(t)].store(i + 1);
        }
      });
    }
    // Whatever a thread had logged before a Flush is in the file once it returns, in order.
    bool done = false;
    while (!done) {
      std::array<int, kThreads> before{};
      done = true;
      for (std::size_t t = 0; t < kThreads; ++t) {
        // Read before the Flush: only these lines are promised. Later ones may also be in the
        // file, hence the comparison with at least below.
        before[t] = logged[t].load();
        // True only if every thread had finished before this Flush, so the last round checks the
        // complete file.
        done = done && before[t] == kLines;
      }
      executor->Flush();
      std::array<int, kThreads> next{};
      for (const auto& line : ReadLines(logFile())) {
        const auto blank = line.find(' ');
        const auto t = static_cast<std::size_t>(std::stoi(line.substr(0, blank)));
        ASSERT_EQ(std::stoi(line.substr(blank + 1)), next[t]) << "thread " << t;
        ++next[t];
      }
      for (std::size_t t = 0; t < kThreads; ++t) ASSERT_GE(next[t], before[t]) << "thread " << t;
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(ReadLines(logFile()).size(), static_cast<std::size_t>(kThreads * kLines));
    Debugger::logger = std::shared_ptr<ILogger>();
    executor->Release();
  }
}

TEST_F(DebuggerTest, AnUnwritableLogFolderIsReportedAndLoggingGoesOn) {
  // A plain file named Logs takes the folder's place, so the folder cannot be made.
  std::ofstream(dir / "Logs") << "a file where the folder should be";
  {
    const ::Testing::LogCapture log;
    Install();
    EXPECT_FALSE(log.Errors().empty());
  }
  EXPECT_NO_THROW(Debugger::Log("into the void"));
  // Has to return even though there is nowhere to write the line.
  executor->Flush();
}

}  // namespace
}  // namespace Framework::Debugger
