// Export of a 2,000-tile, 10-layer level: coverage by every pair of tiles (the reference)
// beside the grid broad phase; both must give the same level, order included. Goal: at least
// 100x faster.
// Also the play-time deal of 1,000 tiles. Goal: well under 1 ms.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "apps/levels/AuthoringScene.h"
#include "bench/support/BenchResults.h"
#include "game/core/deal/TypeDeal.h"
#include "stage/log/Log.h"
#include "stage/random/Random.h"

using namespace Game::Korrow;

namespace {

constexpr int kLayers = 10;
constexpr int kPerLayer = 200;

LevelData BigLevel() {
  Stage::Random::Seed(2024);
  LevelData level;
  level.difficulty = 12;
  for (int layer = 0; layer < kLayers; ++layer)
    for (int i = 0; i < kPerLayer; ++i) {
      BlockData b;
      b.l = layer;
      // A 20 x 10 board, each layer shifted by half or a quarter tile, a few tiles turned.
      b.p = {(i % 20) * 100 - 1000 + (layer % 2) * 50, (i / 20) * 100 - 500 + (layer % 3) * 25};
      b.a = Stage::Random::Range(0, 8) == 0 ? 45 : 0;
      level.b.push_back(b);
    }
  return level;
}

struct Authoring {
  Levels::AuthoringScene scene;
  Authoring() {
    Stage::Log::SetEchoToStandardError(false);
    const LevelData level = BigLevel();
    loaded = scene.ToolFor(level).LoadData(level);
  }
  bool loaded = false;
};

Authoring& Shared() {
  static Authoring authoring;
  return authoring;
}

void BM_Export(benchmark::State& state, CoverageMethod method) {
  auto& tool = Shared().scene.tool();
  for (auto _ : state)
    if (!BenchSupport::WorkDone(state, tool.Export("bench", method), "the export failed (see the log)")) break;
}

void BM_Export_Grid(benchmark::State& state) { BM_Export(state, CoverageMethod::Grid); }
void BM_Export_AllPairs(benchmark::State& state) { BM_Export(state, CoverageMethod::AllPairs); }

void BM_Deal_1000(benchmark::State& state) {
  const std::vector<std::int32_t> layers{240, 200, 180, 150, 120, 60, 30, 20};  // 1,000 tiles
  for (auto _ : state) {
    TypePool pool;
    benchmark::DoNotOptimize(DealLayers(pool, layers, 12, 0, DealKind::PlayTime));
  }
}

BENCHMARK(BM_Export_Grid)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Export_AllPairs)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_Deal_1000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  // The two methods must agree before their times mean anything.
  auto& tool = Shared().scene.tool();
  if (!Shared().loaded || !tool.Export("bench", CoverageMethod::AllPairs)) {
    std::fprintf(stderr, "the all-pairs export failed\n");
    return 1;
  }
  const LevelData reference = tool.levelData;
  if (!tool.Export("bench", CoverageMethod::Grid) || !(tool.levelData == reference)) {
    std::fprintf(stderr, "grid export differs from the all-pairs export\n");
    return 1;
  }
  int covered = 0;
  for (const auto& b : reference.b) covered += b.w;
  if (covered == 0) {
    std::fprintf(stderr, "the level exported without a single covering\n");
    return 1;
  }

  benchmark::Initialize(&argc, argv);
  BenchSupport::Results reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double grid = reporter.Nanoseconds("BM_Export_Grid") / 1e6;
  const double allPairs = reporter.Nanoseconds("BM_Export_AllPairs") / 1e6;
  std::printf("\nExport of %d tiles in %d layers (%d coverings, identical results)\n", kLayers * kPerLayer, kLayers,
              covered);
  BenchSupport::Results::PrintSpeedup("export, grid vs all pairs", grid, allPairs, "ms", 100);
  BenchSupport::Results::PrintGoal("play-time deal of 1,000 tiles", reporter.Nanoseconds("BM_Deal_1000") / 1e3, "us",
                                   1000);
  benchmark::Shutdown();
  return reporter.Finish();
}
