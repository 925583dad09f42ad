#pragma once
// The console report as usual, and each run's real time per iteration in nanoseconds and its
// user counters kept by name, for the summary lines a benchmark program prints after its runs.
// A repeated benchmark keeps its median under the plain name. A run that failed keeps nothing,
// so its lines are left out instead of reading as met, and Finish names it.
//
//   for (auto _ : state)
//     if (!BenchSupport::WorkDone(state, prefs.SetInt("k", 1), "SetInt failed")) break;
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace BenchSupport {

// A benchmark must check that its work did what it should: timing a call that failed says
// nothing. False marks the run failed (it reports `what` and no figure); inside the timing
// loop, break when it answers false.
inline bool WorkDone(benchmark::State& state, bool ok, const std::string& what) {
  if (!ok) state.SkipWithError(what.c_str());
  return ok;
}

// The command line with one flag put first: the repetitions of all benchmarks run
// interleaved in random order, so a project benchmark and its reference share the machine's
// load over the run and their medians compare fairly. A flag given on the command line wins.
class InterleavedCommandLine {
 public:
  InterleavedCommandLine(int count, char** values) {
    args_.push_back(values[0]);
    args_.push_back(flag_.data());
    for (int i = 1; i < count; ++i) args_.push_back(values[i]);
    args_.push_back(nullptr);
    argc = static_cast<int>(args_.size()) - 1;
  }
  InterleavedCommandLine(const InterleavedCommandLine&) = delete;
  InterleavedCommandLine& operator=(const InterleavedCommandLine&) = delete;
  [[nodiscard]] char** argv() { return args_.data(); }
  int argc = 0;

 private:
  std::string flag_ = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args_;
};

class Results : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.error_occurred) {
        failures_.emplace(run.run_name.function_name, run.error_message);
        continue;
      }
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const std::string name = run.run_type == Run::RT_Aggregate ? run.run_name.function_name : run.benchmark_name();
      nanoseconds_[name] = run.GetAdjustedRealTime() * NanosecondsPer(run.time_unit);
      auto& counters = counters_[name];
      for (const auto& [counter, value] : run.counters) counters[counter] = value.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // After the summary lines: names every benchmark whose work failed, and answers the exit
  // status of the program (1 when one failed).
  [[nodiscard]] int Finish() const {
    if (failures_.empty()) return 0;
    std::printf("\nFAILED, no figure for:\n");
    for (const auto& [name, error] : failures_) std::printf("  %s: %s\n", name.c_str(), error.c_str());
    return 1;
  }

  // Zero for a benchmark that did not run.
  [[nodiscard]] double Nanoseconds(const std::string& name) const {
    const auto it = nanoseconds_.find(name);
    return it == nanoseconds_.end() ? 0 : it->second;
  }

  // A user counter of a run as reported ("items_per_second", "bytes_per_second"); zero when absent.
  [[nodiscard]] double Counter(const std::string& name, const std::string& counter) const {
    const auto run = counters_.find(name);
    if (run == counters_.end()) return 0;
    const auto it = run->second.find(counter);
    return it == run->second.end() ? 0 : it->second;
  }

  // "<what> <project> ns vs <reference> ns: <ratio>x (goal <= <goal>x) met|NOT MET", per unit of `per`.
  void PrintRatio(const char* what, const std::string& project, const std::string& reference, double per,
                  double goal) const {
    PrintRatio(what, Nanoseconds(project) / per, Nanoseconds(reference) / per, "ns", goal);
  }

  // The same line for figures where less is better, measured in `unit`.
  static void PrintRatio(const char* what, double project, double reference, const char* unit, double goal) {
    if (project <= 0 || reference <= 0) return;
    std::printf("%-46s %8.2f %s vs %8.2f %s: %5.2fx (goal <= %gx) %s\n", what, project, unit, reference, unit,
                project / reference, goal, project / reference <= goal ? "met" : "NOT MET");
  }

  // "<what> <project> <unit> vs <reference> <unit>: <ratio>x (goal >= <goal>x) met|NOT MET",
  // for figures where more is better, such as bytes or items per second.
  static void PrintAtLeast(const char* what, double project, double reference, const char* unit, double goal) {
    if (project <= 0 || reference <= 0) return;
    std::printf("%-46s %8.2f %s vs %8.2f %s: %6.3fx (goal >= %.1fx) %s\n", what, project, unit, reference, unit,
                project / reference, goal, project / reference >= goal ? "met" : "NOT MET");
  }

  // "<what> <project> <unit> vs <reference> <unit>: <speed-up>x faster (goal >= <goal>x) met|NOT MET",
  // for times where the project must beat its reference by a factor.
  static void PrintSpeedup(const char* what, double project, double reference, const char* unit, double goal) {
    if (project <= 0 || reference <= 0) return;
    std::printf("%-46s %8.2f %s vs %8.2f %s: %5.2fx faster (goal >= %.0fx) %s\n", what, project, unit, reference, unit,
                reference / project, goal, reference / project >= goal ? "met" : "NOT MET");
  }

  // "<what> <project> <unit> vs <reference> <unit>: <ratio>x", a comparison without a goal.
  static void PrintComparison(const char* what, double project, double reference, const char* unit) {
    if (project <= 0 || reference <= 0) return;
    std::printf("%-46s %8.2f %s vs %8.2f %s: %6.3fx\n", what, project, unit, reference, unit, project / reference);
  }

  // "<what> <value> <unit>", a figure shown beside the goals.
  static void PrintFigure(const char* what, double value, const char* unit) {
    if (value <= 0) return;
    std::printf("%-46s %8.2f %s\n", what, value, unit);
  }

  // "<what> <value> <unit> (goal < <limit>) met|NOT MET", a figure with an absolute limit.
  static void PrintGoal(const char* what, double value, const char* unit, double limit) {
    if (value <= 0) return;
    std::printf("%-46s %8.2f %s (goal < %g %s) %s\n", what, value, unit, limit, unit,
                value < limit ? "met" : "NOT MET");
  }

  // "<what> <value> <unit> (goal <= <limit>) met|NOT MET", for a measured change that may be
  // zero or negative (a growth that did not happen); call it only with a measured value.
  static void PrintWithin(const char* what, double value, const char* unit, double limit) {
    std::printf("%-46s %8.2f %s (goal <= %g %s) %s\n", what, value, unit, limit, unit,
                value <= limit ? "met" : "NOT MET");
  }

 private:
  static double NanosecondsPer(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kSecond: return 1e9;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kMicrosecond: return 1e3;
      default: return 1;
    }
  }
  std::map<std::string, double> nanoseconds_;
  std::map<std::string, std::map<std::string, double>> counters_;
  std::map<std::string, std::string> failures_;  // first error of each benchmark
};

// Runs the benchmarks the command line selects, their repetitions interleaved, into
// `reporter`; false on an argument the library does not know.
inline bool RunInterleaved(int argc, char** argv, Results& reporter) {
  InterleavedCommandLine line(argc, argv);
  benchmark::Initialize(&line.argc, line.argv());
  if (benchmark::ReportUnrecognizedArguments(line.argc, line.argv())) return false;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  return true;
}

}  // namespace BenchSupport
