// Level set-up with the deal for 1,000 tiles beside a plain shuffle of as many labels (goal:
// under 1 ms), and one frame in the middle of a 300-tile fly-in beside a frame of the same
// number of bare position tweens (goal: under 200 us). Both on the game-play scene of the
// demo content, headless.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "GameScene.h"
#include "bench/support/BenchResults.h"
#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "stage/random/Random.h"
#include "stage/tween/Tweens.h"

using namespace Game::Korrow;

namespace {

// Layers of tiles on the 100-unit grid, each shifted by half a tile, with their coverage.
LevelData Level(const std::vector<int>& layerSizes, int columns) {
  LevelData level;
  for (std::size_t l = 0; l < layerSizes.size(); ++l)
    for (int i = 0; i < layerSizes[l]; ++i) {
      BlockData b;
      // The id is the tile's index in level.b, which holds because tiles are only ever appended.
      b.id = static_cast<int>(level.b.size());
      b.l = static_cast<int>(l);
      // With 20 columns, tile 23 of layer 1 is in column 3, row 1: x = 300 - 1000 + 50 = -650 and
      // y = 100 - 400 + 50 = -250.
      b.p = {(i % columns) * 100 - columns * 50 + static_cast<int>(l % 2) * 50,
             (i / columns) * 100 - 400 + static_cast<int>(l % 2) * 50};
      level.b.push_back(b);
    }
  // Compares each tile with the tiles of every layer below, not just the next one. The limit of 98
  // is just under the 100-unit pitch: tiles half a step apart (50) overlap, while those a full
  // step apart (100) only touch and do not count.
  for (auto& upper : level.b)
    for (int j = upper.l - 1; j >= 0; --j)
      for (auto& lower : level.b)
        if (lower.l == j && std::abs(lower.p.x - upper.p.x) <= 98 && std::abs(lower.p.y - upper.p.y) <= 98) {
          // The upper tile lists what it covers, and the lower one counts how many tiles lie on
          // it.
          upper.c.push_back(lower.id);
          ++lower.w;
        }
  return level;
}

GameTest::GameScene& Scene() {
  // Built on first use, shared by the benchmarks here and never deleted, so whatever one of them
  // leaves on the board is there for the next.
  static GameTest::GameScene* scene = [] {
    Stage::Log::SetEchoToStandardError(false);
    auto* made = new GameTest::GameScene();
    made->manager().Prepare();
    return made;
  }();
  return *scene;
}

const LevelData& Level1000() {
  // The layers add up to 999 tiles, which divides evenly into 333 groups of three.
  static const LevelData level = Level({239, 200, 180, 150, 120, 60, 30, 20}, 20);
  return level;
}

void BM_LoadData_1000(benchmark::State& state) {
  LevelManager& manager = Scene().manager();
  for (auto _ : state) {
    // LoadData needs a cleared board each time, and the clearing is kept off the clock.
    state.PauseTiming();
    manager.ResetValues();
    state.ResumeTiming();
    if (!BenchSupport::WorkDone(state, manager.LoadData(Level1000(), 12, 0), "LoadData of the 999-tile level failed"))
      break;
  }
  manager.ResetValues();
}

void BM_Reference_Shuffle_1000(benchmark::State& state) {
  std::vector<int> labels(1000);
  // Labels come in runs of three, starting over after 36: indices 0 to 2 give 0, 33 to 35 give 11,
  // and 36 gives 0 again.
  for (std::size_t i = 0; i < labels.size(); ++i) labels[i] = static_cast<int>(i / 3 % 12);
  std::mt19937 engine(1);
  for (auto _ : state) {
    std::shuffle(labels.begin(), labels.end(), engine);
    benchmark::DoNotOptimize(labels.data());
  }
}

// The 300-tile level in its fly-in, stretched so every tile is still on its way; false when
// the level did not load.
bool StartLongFlyIn() {
  // The benchmark function is entered several times, for finding the iteration count and for the
  // repetitions, but the level is loaded once and the same fly-in carries on through them all.
  static const bool started = [] {
    LevelManager& manager = Scene().manager();
    manager.ResetValues();
    if (!manager.LoadData(Level({80, 70, 60, 50, 40}, 10), 9, 0)) return false;
    // Has to be set before LevelStart for the fly-in to be the long one.
    manager.startDuration = 1e6f;
    manager.LevelStart();
    Scene().RunFor(1.5);  // every layer has started
    return true;
  }();
  return started;
}

void BM_Frame_300Tiles(benchmark::State& state) {
  if (!BenchSupport::WorkDone(state, StartLongFlyIn(), "the 300-tile level did not load")) return;
  for (auto _ : state) Scene().app().Step(GameTest::kFrame);
}

void BM_Reference_Frame_300Tweens(benchmark::State& state) {
  static Stage::App* app = [] {
    auto* made = new Stage::App();
    for (int i = 0; i < 300; ++i) {
      auto& object = Stage::SceneObject::Create("t");
      Stage::Tweens::LocalPosition(object.transform(), {1000, 1000, 0}, 1e6f).SetEase(Stage::Ease::Linear);
    }
    // The first step is taken here, so what the tweens do when they start is not in a measured
    // frame.
    made->Step(GameTest::kFrame);
    return made;
  }();
  for (auto _ : state) app->Step(GameTest::kFrame);
}

// The order matters: LoadData resets the shared manager, while the fly-in is started only once, so
// LoadData has to be finished before the 300-tile frames begin.
BENCHMARK(BM_LoadData_1000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Reference_Shuffle_1000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Frame_300Tiles)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Reference_Frame_300Tweens)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  BenchSupport::Results reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double microsecond = 1000;
  std::printf("\n");
  // Times are divided down to microseconds, so the goal of 1 ms is written as 1000. The names
  // looked up must match the benchmark functions.
  BenchSupport::Results::PrintGoal("LoadData of 999 tiles with the deal",
                                   reporter.Nanoseconds("BM_LoadData_1000") / microsecond, "us", 1000);
  BenchSupport::Results::PrintComparison("  beside a plain shuffle of 1,000 labels",
                                         reporter.Nanoseconds("BM_LoadData_1000") / microsecond,
                                         reporter.Nanoseconds("BM_Reference_Shuffle_1000") / microsecond, "us");
  BenchSupport::Results::PrintGoal("one frame mid fly-in of 300 tiles",
                                   reporter.Nanoseconds("BM_Frame_300Tiles") / microsecond, "us", 200);
  BenchSupport::Results::PrintComparison("  beside a frame of 300 bare tweens",
                                         reporter.Nanoseconds("BM_Frame_300Tiles") / microsecond,
                                         reporter.Nanoseconds("BM_Reference_Frame_300Tweens") / microsecond, "us");
  benchmark::Shutdown();
  return reporter.Finish();
}
