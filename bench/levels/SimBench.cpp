// Play-testing speed. The simulator on the 300-tile demo level with the greedy player: game
// seconds played per wall second on one core, beside real time (1; goal: at least 20,000).
// The solver's model: taps applied per second (goal: at least 5 million). And `levels
// simulate --jobs 8` beside `--jobs 1` on the same batch (goal: at least 5x with 8 free
// cores; the cores and the load the machine had are printed with it).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "apps/levels/PlayScene.h"
#include "bench/support/BenchResults.h"
#include "game/core/sim/PlayModel.h"
#include "game/core/sim/PlayRunner.h"
#include "game/core/sim/Policies.h"
#include "game/core/sim/Solver.h"
#include "stage/files/ReadFile.h"
#include "stage/log/Log.h"

using namespace Game::Korrow;
using namespace Game::Korrow::Sim;

namespace {

const std::string kLevelPath = std::string(KORROW_SOURCE_DIR) + "/content/Assets/Res/3_level/5.txt";
constexpr int kDifficulty = 10;

// Loaded once and then shared. A read or parse failure is printed and leaves a level without
// tiles, so callers get a valid reference either way.
const LevelData& Level300() {
  static const LevelData level = [] {
    std::string error;
    const auto text = Stage::Files::ReadWholeText(kLevelPath, error);
    if (!text) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return LevelData{};
    }
    auto loaded = LevelData::LoadFromJson(*text);
    if (!loaded) std::fprintf(stderr, "%s: %s\n", kLevelPath.c_str(), loaded.error().c_str());
    return loaded ? *loaded : LevelData{};
  }();
  return level;
}

// Member order matters: the scratch folder must exist before the content is built into it, and the
// content before the scene opens it. The scene is constructed even when the build gave an error,
// so users check both errors.
struct Scene {
  Levels::ScratchFolder scratch;
  std::string error = Levels::BuildPlayContent(Levels::DefaultContentFolder(), scratch.path() / "content");
  Levels::PlayScene scene{scratch.path() / "content", scratch.path() / "worker"};
};

Scene& Shared() {
  // Never deleted, so no scene teardown runs among the static destructors at exit. The log echo is
  // turned off before the scene is made, which keeps its start quiet too.
  static Scene* shared = [] {
    Stage::Log::SetEchoToStandardError(false);
    return new Scene();
  }();
  return *shared;
}

void BM_Simulate_Greedy_300(benchmark::State& state) {
  Scene& shared = Shared();
  // The manager is tested here because it is dereferenced just below.
  if (!shared.error.empty() || !shared.scene.error().empty() || !shared.scene.manager()) {
    state.SkipWithError((shared.error + shared.scene.error()).c_str());
    return;
  }
  PlayRunner runner(shared.scene.app(), *shared.scene.manager());
  std::string error;
  auto greedy = MakePolicy("greedy", error);
  std::uint64_t run = 0;
  int taps = 0;
  for (auto _ : state) {
    // The seed's index grows with each iteration, so the figure averages over different games; it
    // restarts at 0 on each call, so repetitions go through the same sequence.
    const RunRecord record = runner.Play(Level300(), {.difficulty = kDifficulty}, RunSeed(1, run++), *greedy);
    if (!record.error.empty()) {
      state.SkipWithError(record.error.c_str());
      return;
    }
    taps += static_cast<int>(record.tapped.size());
  }
  // A rate counter divides the total by the measured time: 40,000 game seconds in 2 seconds gives
  // 20,000. One runner serves all iterations, so its total is read once at the end.
  state.counters["game_seconds"] = benchmark::Counter(runner.playedSeconds(), benchmark::Counter::kIsRate);
  state.counters["taps"] = benchmark::Counter(taps, benchmark::Counter::kIsRate);
}

// Taps and take-backs as the solver makes them: down a greedy line to its end, then back.
void BM_SolverModel_Taps(benchmark::State& state) {
  std::vector<std::int32_t> types;
  // Three tiles in a row share a type: tiles 0 to 2 get type 0, tiles 27 to 29 type 9, and tile 30
  // starts again at 0. With 300 tiles each of the ten types has 30, a multiple of three.
  for (std::size_t i = 0; i < Level300().b.size(); ++i) types.push_back(static_cast<std::int32_t>(i / 3 % kDifficulty));
  std::string error;
  auto model = PlayModel::Build(Level300(), types, kBarSlots, error);
  if (!model) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<int> line;
  // The line is worked out before the timing, so the choice of taps costs nothing in the figure.
  // Calling front() relies on PromisingTaps giving at least one tile while the game is neither won
  // nor lost.
  while (!model->Won() && !model->Lost()) {
    line.push_back(PromisingTaps(*model).front());
    model->Tap(line.back());
  }
  // Takes the model back to its start, where the timed loop begins. Each iteration ends there as
  // well, so the same line stays playable.
  for (std::size_t i = 0; i < line.size(); ++i) model->Undo();
  std::int64_t taps = 0;
  for (auto _ : state) {
    for (const int tile : line) model->Tap(tile);
    for (std::size_t i = 0; i < line.size(); ++i) model->Undo();
    // Only taps are counted, though the time includes the undos: a line of 300 taps costs 300 taps
    // and 300 undos and counts as 300.
    taps += static_cast<std::int64_t>(line.size());
  }
  benchmark::DoNotOptimize(model->Key());
  state.counters["taps"] = benchmark::Counter(static_cast<double>(taps), benchmark::Counter::kIsRate);
}

// The whole tool on one batch: wall seconds.
double TimeSimulate(int jobs) {
  // The quotes keep a path with spaces in one piece in the shell. The time includes the start of
  // the process.
  const std::string command = std::string("'") + LEVELS_EXE + "' simulate '" + kLevelPath + "' --difficulty " +
                              std::to_string(kDifficulty) + " --runs 960 --policy greedy --jobs " +
                              std::to_string(jobs) + " > /dev/null 2>&1";
  const auto start = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Zero stands for a failed run; main prints the comparison only when both times are above zero.
  return status == 0 ? seconds : 0;
}

// The first number in the file is the one-minute average. Where the file cannot be read, the load
// stays 0.
double LoadAverage() {
  std::ifstream file("/proc/loadavg");
  double load = 0;
  file >> load;
  return load;
}

}  // namespace

BENCHMARK(BM_Simulate_Greedy_300)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SolverModel_Taps)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
  // The tool runs first, before this process has a scene of its own.
  const double loadBefore = LoadAverage();
  const double one = TimeSimulate(1);
  // Runs after the first batch has ended, so the two do not compete for cores.
  const double eight = TimeSimulate(8);
  const double loadAfter = LoadAverage();

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  BenchSupport::Results reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  // Real time is the reference, so with 1 here the ratio equals the figure itself.
  BenchSupport::Results::PrintAtLeast("game seconds played per wall second, greedy on 300 tiles, one core",
                                      reporter.Counter("BM_Simulate_Greedy_300", "game_seconds"), 1, "s/s", 20000);
  BenchSupport::Results::PrintFigure("  taps through the real game per wall second",
                                     reporter.Counter("BM_Simulate_Greedy_300", "taps"), "taps/s");
  BenchSupport::Results::PrintAtLeast("solver model taps per second", reporter.Counter("BM_SolverModel_Taps", "taps"),
                                      1, "taps/s", 5e6);
  if (one > 0 && eight > 0) {
    // The time with eight jobs comes first and one job is the reference: 16 s against 80 s is a
    // speedup of 5.
    BenchSupport::Results::PrintSpeedup("levels simulate, 960 greedy runs of 300 tiles, --jobs 8 vs --jobs 1", eight,
                                        one, "s", 5);
    const unsigned cores = std::thread::hardware_concurrency();
    // Free cores are the core count less the load before the runs, not below zero: 8 cores at load
    // 1.2 print 7, and at load 10.5 they print 0.
    std::printf("  on %u cores with a load average of %.1f before and %.1f after (about %.0f free)\n", cores,
                loadBefore, loadAfter, std::max(0.0, cores - loadBefore));
  }
  benchmark::Shutdown();
  return 0;
}
