#pragma once
// The console report as usual, and each run's real time per iteration in nanoseconds kept by
// name, for the ratio lines a benchmark program prints after its runs. A repeated benchmark
// keeps its median under the plain name.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace BenchSupport {

class Results : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      const std::string name = run.run_type == Run::RT_Aggregate ? run.run_name.function_name : run.benchmark_name();
      nanoseconds_[name] = run.GetAdjustedRealTime() * NanosecondsPer(run.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Zero for a benchmark that did not run.
  [[nodiscard]] double Nanoseconds(const std::string& name) const {
    const auto it = nanoseconds_.find(name);
    return it == nanoseconds_.end() ? 0 : it->second;
  }

  // "<what> <project> ns vs <reference> ns: <ratio>x (goal <= <goal>x) met|NOT MET", per unit of `per`.
  void PrintRatio(const char* what, const std::string& project, const std::string& reference, double per,
                  double goal) const {
    const double p = Nanoseconds(project) / per;
    const double r = Nanoseconds(reference) / per;
    if (r <= 0) return;
    std::printf("%-46s %8.2f ns vs %8.2f ns: %5.2fx (goal <= %.1fx) %s\n", what, p, r, p / r, goal,
                p / r <= goal ? "met" : "NOT MET");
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
};

}  // namespace BenchSupport
