// Preference reads of keys already read or written in this run, and durable writes,
// beside a read straight from SQLite.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/support/BenchResults.h"
#include "stage/prefs/Prefs.h"

namespace {

// The process id keeps concurrent runs apart: process 4321 works in korrow-prefs-bench-4321. This
// sets the path; main creates the folder before the benchmarks open stores in it.
const std::filesystem::path kFolder =
    std::filesystem::temp_directory_path() / ("korrow-prefs-bench-" + std::to_string(::getpid()));

void BM_Korrow_Prefs_GetString(benchmark::State& state) {
  Stage::Prefs prefs(kFolder / "read.sqlite");
  // Writing the key first makes the timed reads ones of a key already written in this run. The row
  // stays in read.sqlite, where the SQLite reference finds it.
  if (!BenchSupport::WorkDone(state, prefs.SetString("Bundles/ui/main.bundle", "3a1f09c2"), "SetString failed")) return;
  for (auto _ : state)
    if (!BenchSupport::WorkDone(state, prefs.GetString("Bundles/ui/main.bundle") == "3a1f09c2",
                                "GetString read another value"))
      break;
}

void BM_Korrow_Prefs_GetInt(benchmark::State& state) {
  Stage::Prefs prefs(kFolder / "read.sqlite");
  if (!BenchSupport::WorkDone(state, prefs.SetInt("installed-version", 12), "SetInt failed")) return;
  for (auto _ : state)
    if (!BenchSupport::WorkDone(state, prefs.GetInt("installed-version") == 12, "GetInt read another value")) break;
}

// Each write is committed and synced before it returns.
void BM_Korrow_Prefs_SetInt_Durable(benchmark::State& state) {
  // A file of its own, so the growing count of writes leaves the store used for reading as it was.
  Stage::Prefs prefs(kFolder / "write.sqlite");
  // Counts up so that each write stores a new value: 0, 1, 2 and so on.
  int i = 0;
  for (auto _ : state)
    if (!BenchSupport::WorkDone(state, prefs.SetInt("counter", i++), "a durable SetInt failed")) break;
}

// The same read as a prepared SELECT on the store's file.
void BM_Reference_Sqlite_Select(benchmark::State& state) {
  { Stage::Prefs prefs(kFolder / "read.sqlite"); }
  sqlite3* db = nullptr;
  sqlite3_open((kFolder / "read.sqlite").c_str(), &db);
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &select, nullptr);
  for (auto _ : state) {
    // Parameters are numbered from 1, and -1 takes the text up to its terminator. SQLITE_STATIC
    // spares a copy, which is valid as the literal outlives the statement.
    sqlite3_bind_text(select, 1, "Bundles/ui/main.bundle", -1, SQLITE_STATIC);
    const bool row = sqlite3_step(select) == SQLITE_ROW;
    // The column's text is valid until the statement is stepped or reset, so it is used before the
    // reset.
    if (row) benchmark::DoNotOptimize(sqlite3_column_text(select, 0));
    // A statement that has been stepped must be reset before it can be bound again on the next
    // pass.
    sqlite3_reset(select);
    if (!BenchSupport::WorkDone(state, row, "the SELECT found no row")) break;
  }
  // Finalised before the close, since sqlite3_close refuses a connection that still has
  // statements.
  sqlite3_finalize(select);
  sqlite3_close(db);
}

BENCHMARK(BM_Korrow_Prefs_GetString);
BENCHMARK(BM_Korrow_Prefs_GetInt);
BENCHMARK(BM_Korrow_Prefs_SetInt_Durable)->Unit(benchmark::kMicrosecond);
// Registered after GetString, whose key it selects; run without it, the SELECT finds no row.
BENCHMARK(BM_Reference_Sqlite_Select);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::filesystem::create_directories(kFolder);
  BenchSupport::Results reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double read = reporter.Nanoseconds("BM_Korrow_Prefs_GetString");
  std::printf("\nPreference read of a key already read or written, and a durable write\n");
  BenchSupport::Results::PrintGoal("preference read", read, "ns", 1000);
  BenchSupport::Results::PrintComparison("preference read vs SQLite select", read,
                                         reporter.Nanoseconds("BM_Reference_Sqlite_Select"), "ns");
  // Nanoseconds to microseconds: 250,000 ns prints as 250 us.
  BenchSupport::Results::PrintFigure("durable write", reporter.Nanoseconds("BM_Korrow_Prefs_SetInt_Durable") / 1e3,
                                     "us");
  // Runs after the benchmarks have closed their stores, which are locals of the benchmark
  // functions.
  std::filesystem::remove_all(kFolder);
  benchmark::Shutdown();
  return reporter.Finish();
}
