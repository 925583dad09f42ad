// The caller's cost of one log line with the file logger installed, beside the async logger
// of spdlog writing the same lines to a file; then lines per second into the file.
#include <benchmark/benchmark.h>
#include <spdlog/async.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "bench/support/BenchResults.h"
#include "framework/logging/Debugger.h"
#include "framework/logging/LogExecutor.h"
#include "storage/files/FileUtility.h"

namespace {

using Clock = std::chrono::steady_clock;
using Framework::Debugger::Debugger;
using Framework::Debugger::LogExecutor;

constexpr int kCallsPerThread = 100000;
constexpr int kThroughputLines = 200000;
const std::filesystem::path kRoot =
    std::filesystem::temp_directory_path() / ("korrow-log-bench-" + std::to_string(::getpid()));

constexpr int kRepetitions = 7;

// Per-call durations of each repetition of each run, by run name and then by thread; the
// figure of a run is the median over its repetitions of each repetition's median.
struct Samples {
  std::mutex mutex;
  std::map<std::string, std::vector<std::vector<std::vector<double>>>> byRun;
  std::map<std::string, long long> lost;
  std::map<std::string, std::set<std::size_t>> failed;  // repetitions that lost lines
};
Samples samples;
// The repetition the threads of the running benchmark write into; set by thread 0 before the
// timing loop, which every thread enters together.
std::size_t currentRepetition = 0;

// A file that can't be opened counts as 0 lines, so the callers then report every line as lost.
std::size_t CountLines(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::size_t n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

// The engine lines: "yyyy/MM/dd HH:mm:ss:fff:[thread id] ||...text" on both sides.
constexpr const char* kSpdlogPattern = "%Y/%m/%d %H:%M:%S:%e:[%t] ||...%v";

// Installs its executor in Debugger's static logger, so only one instance can be in use at a time.
// The root folder is set before the executor is created, and the file path is taken from the
// executor rather than put together here.
struct KorrowSide {
  std::shared_ptr<LogExecutor> executor;
  std::filesystem::path file;
  explicit KorrowSide(const std::string& name) {
    const auto root = kRoot / name;
    std::filesystem::create_directories(root);
    Framework::Utility::FileUtility::SetRealDirRoot(root.string());
    executor = std::make_shared<LogExecutor>();
    file = executor->path();
    Debugger::usePrefix = true;
    Debugger::logger = executor;
  }
  void Line(int thread, int i) const { Debugger::Log("player {0} tapped tile {1} on layer 3", thread, i); }
  // Every line queued so far is in the file; then the logger is gone.
  void Finish() {
    // The global logger is detached first, so that no further line reaches the executor while it
    // is released. The member still holds a reference, which keeps the executor alive for the
    // Release call.
    Debugger::logger = std::shared_ptr<Framework::Debugger::ILogger>();
    executor->Release();
  }
};

// Holds the thread pool itself because an spdlog async logger refers to its pool only weakly;
// without this member the pool would be gone as soon as the constructor returned.
struct SpdlogSide {
  std::shared_ptr<spdlog::details::thread_pool> pool;
  std::shared_ptr<spdlog::async_logger> logger;
  std::filesystem::path file;
  SpdlogSide(const std::string& name, bool flushEveryLine) {
    file = kRoot / name / "log";
    std::filesystem::create_directories(file.parent_path());
    // spdlog's defaults: a queue of 8192 lines, one worker, callers block when it is full.
    pool = std::make_shared<spdlog::details::thread_pool>(8192, 1);
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string());
    logger = std::make_shared<spdlog::async_logger>("bench", sink, pool, spdlog::async_overflow_policy::block);
    logger->set_pattern(kSpdlogPattern);
    // Trace is the lowest level, so every info line also asks for a flush.
    if (flushEveryLine) logger->flush_on(spdlog::level::trace);
  }
  void Line(int thread, int i) const { logger->info("player {} tapped tile {} on layer 3", thread, i); }
  void Finish() {
    // The logger goes before its pool. Lines still in the queue carry their own reference to the
    // logger, so its sink stays open until the worker has written them.
    logger.reset();
    pool.reset();  // joins the worker once the queue is written
  }
};

template <class Side>
struct Shared {
  // Set and cleared by thread 0 alone; the other threads use it only inside the benchmark loop.
  std::unique_ptr<Side> side;
};

template <class Side>
Shared<Side>& SharedSide() {
  // One slot exists per Side type, so both spdlog caller-cost benchmarks use the same one in turn.
  static Shared<Side> shared;
  return shared;
}

template <class Side, class... Args>
void CallerCost(benchmark::State& state, const std::string& name, Args... args) {
  auto& shared = SharedSide<Side>();
  const std::string run = name + "/threads:" + std::to_string(state.threads());
  if (state.thread_index() == 0) {
    {
      const std::scoped_lock lock(samples.mutex);
      auto& repetitions = samples.byRun[run];
      currentRepetition = repetitions.size();
      repetitions.emplace_back(static_cast<std::size_t>(state.threads()));
    }
    // A file of its own per repetition, so the lines counted are this repetition's.
    shared.side = std::make_unique<Side>(
        name + "-" + std::to_string(state.threads()) + "-" + std::to_string(currentRepetition), args...);
  }
  std::vector<double> mine;
  mine.reserve(kCallsPerThread);
  int i = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    shared.side->Line(state.thread_index(), i++);
    mine.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
  }
  {
    const std::scoped_lock lock(samples.mutex);
    samples.byRun[run][currentRepetition][static_cast<std::size_t>(state.thread_index())] = std::move(mine);
  }
  if (state.thread_index() == 0) {
    // The other threads have left the loop; their lines are queued.
    const auto file = shared.side->file;
    shared.side->Finish();
    shared.side.reset();
    const auto expected = static_cast<long long>(state.threads()) * kCallsPerThread;
    const auto lost = expected - static_cast<long long>(CountLines(file));
    state.counters["lost"] = static_cast<double>(lost);
    const std::scoped_lock lock(samples.mutex);
    samples.lost[run] += lost;
    // A repetition that lost lines has no figure.
    if (!BenchSupport::WorkDone(state, lost == 0, "lines lost")) samples.failed[run].insert(currentRepetition);
  }
}

void BM_Korrow_Debugger_Log(benchmark::State& state) { CallerCost<KorrowSide>(state, "korrow"); }
void BM_Spdlog_Async_DefaultFlush(benchmark::State& state) {
  CallerCost<SpdlogSide>(state, "spdlog-default-flush", false);
}
void BM_Spdlog_Async_FlushEveryLine(benchmark::State& state) {
  CallerCost<SpdlogSide>(state, "spdlog-flush-every-line", true);
}

// Lines from one thread, counted until they are all in the file.
template <class Side, class... Args>
void Throughput(benchmark::State& state, const std::string& name, Args... args) {
  long long lost = 0;
  for (auto _ : state) {
    // A fresh logger for each iteration. Its set-up and the draining in Finish are both inside the
    // measured time.
    Side side(name + "-throughput", args...);
    for (int i = 0; i < kThroughputLines; ++i) side.Line(0, i);
    side.Finish();
    // Counting the lines and deleting the file are kept off the clock.
    state.PauseTiming();
    lost += kThroughputLines - static_cast<long long>(CountLines(side.file));
    // The next iteration uses the same name, and spdlog's file sink appends by default, so a
    // leftover file would be counted again.
    std::filesystem::remove(side.file);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kThroughputLines);
  state.counters["lost"] = static_cast<double>(lost);
}

void BM_Korrow_LinesToFile(benchmark::State& state) { Throughput<KorrowSide>(state, "korrow"); }
void BM_Spdlog_LinesToFile_FlushEveryLine(benchmark::State& state) {
  Throughput<SpdlogSide>(state, "spdlog-flush-every-line", true);
}

// Repeated and interleaved (see main), so both sides share the machine's load over the run.
BENCHMARK(BM_Korrow_Debugger_Log)
    ->Iterations(kCallsPerThread)
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime()
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Spdlog_Async_DefaultFlush)
    ->Iterations(kCallsPerThread)
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime()
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Spdlog_Async_FlushEveryLine)
    ->Iterations(kCallsPerThread)
    ->Threads(1)
    ->Threads(8)
    ->UseRealTime()
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Korrow_LinesToFile)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Spdlog_LinesToFile_FlushEveryLine)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Takes a copy because nth_element reorders the values. For an even count it returns the upper of
// the two middle values: {4, 1, 3, 2} gives 3. An empty list gives 0.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// Zero for a run with no complete repetition, so it prints no figure.
double MedianOf(const std::string& run) {
  std::vector<double> perRepetition;
  const auto& repetitions = samples.byRun[run];
  for (std::size_t r = 0; r < repetitions.size(); ++r) {
    if (samples.failed[run].contains(r)) continue;
    const auto& repetition = repetitions[r];
    std::vector<double> all;
    for (const auto& thread : repetition) all.insert(all.end(), thread.begin(), thread.end());
    if (all.empty()) continue;
    perRepetition.push_back(Median(std::move(all)));
  }
  return Median(std::move(perRepetition));
}

void PrintSummary(const BenchSupport::Results& reporter) {
  std::printf("\nMedian caller cost of one line, median of %d interleaved repetitions\n", kRepetitions);
  for (const int count : {1, 8}) {
    const std::string threads = std::to_string(count);
    const double ours = MedianOf("korrow/threads:" + threads);
    const std::string lines = count == 1 ? "1 thread: " : threads + " threads: ";
    BenchSupport::Results::PrintRatio((lines + "caller cost vs spdlog default flush").c_str(), ours,
                                      MedianOf("spdlog-default-flush/threads:" + threads), "ns", 0.5);
    // The goal is set against the default; flushing every line is shown beside it.
    BenchSupport::Results::PrintComparison((lines + "caller cost vs spdlog flush per line").c_str(), ours,
                                           MedianOf("spdlog-flush-every-line/threads:" + threads), "ns");
  }
  std::printf("Lines into the file from one thread, each line flushed\n");
  BenchSupport::Results::PrintAtLeast(
      "lines per second vs spdlog",
      reporter.Counter("BM_Korrow_LinesToFile/iterations:3/real_time", "items_per_second"),
      reporter.Counter("BM_Spdlog_LinesToFile_FlushEveryLine/iterations:3/real_time", "items_per_second"), "lines/s",
      1);
  long long lost = 0;
  for (const auto& [run, n] : samples.lost) lost += n;
  std::printf("Lines lost in all caller-cost runs: %lld\n", lost);
}

}  // namespace

int main(int argc, char** argv) {
  BenchSupport::InterleavedCommandLine line(argc, argv);
  benchmark::Initialize(&line.argc, line.argv());
  if (benchmark::ReportUnrecognizedArguments(line.argc, line.argv())) return 1;
  Stage::Log::SetEchoToStandardError(false);
  BenchSupport::Results reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter);
  std::filesystem::remove_all(kRoot);
  benchmark::Shutdown();
  return reporter.Finish();
}
