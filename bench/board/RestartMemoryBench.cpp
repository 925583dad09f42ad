// Resident memory over a long session: the game-play scene of the demo content, headless on the
// manual clock, with a level open and restarted 1,000 times (fly-in, a few taps, restart) after
// ten restarts that let the pools and caches reach their size. The growth over the 1,000 must
// stay within 1 MiB; the growth per restart is printed beside it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "GameScene.h"
#include "bench/support/BenchResults.h"
#include "stage/random/Random.h"
#include "stage/time/Time.h"

using namespace Game::Korrow;

namespace {

constexpr int kWarmRestarts = 10;
constexpr int kRestarts = 1'000;
constexpr int kTapsPerRound = 3;

// Resident bytes of this process, from the kernel's page counts.
double ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long long total = 0, resident = 0;
  if (!(statm >> total >> resident)) return 0;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// One round of play: the fly-in, a few taps on free tiles until they land, then a restart.
// False when a tap did not take its tile off the board or the restart left it empty.
bool PlayAndRestart(GameTest::GameScene& game) {
  game.FlyIn();
  const std::size_t onBoard = game.manager().DeckBlocks().size();
  for (int i = 0; i < kTapsPerRound; ++i) {
    const auto free = game.FreeTiles();
    if (free.empty()) return false;
    game.TapAndLand(*free.front());
  }
  game.Settle();
  if (game.manager().DeckBlocks().size() != onBoard - kTapsPerRound) return false;
  game.manager().ReStart();
  return game.manager().DeckBlocks().size() == onBoard;
}

void BM_Restarts(benchmark::State& state) {
  Stage::Log::SetEchoToStandardError(false);
  Stage::Random::Seed(5);
  GameTest::GameScene game;
  if (!BenchSupport::WorkDone(state, game.Load("level30.txt", 6), "the level did not load")) return;
  for (auto _ : state) {
    bool played = true;
    for (int i = 0; i < kWarmRestarts && played; ++i) played = PlayAndRestart(game);
    const double before = ResidentBytes();
    for (int i = 0; i < kRestarts && played; ++i) played = PlayAndRestart(game);
    const double after = ResidentBytes();
    if (!BenchSupport::WorkDone(state, played && before > 0, "a round of play failed")) break;
    state.counters["growth"] = after - before;
    state.counters["resident"] = after;
    state.counters["frames"] = static_cast<double>(Stage::Time::frameCount());
  }
}

BENCHMARK(BM_Restarts)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  BenchSupport::Results reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const std::string run = "BM_Restarts/iterations:1";
  if (reporter.Nanoseconds(run) > 0) {
    const double growth = reporter.Counter(run, "growth");
    std::printf("\nResident memory over %d restarts of a 30-tile level, after %d\n", kRestarts, kWarmRestarts);
    BenchSupport::Results::PrintFigure("resident at the end", reporter.Counter(run, "resident") / 1048576, "MiB");
    std::printf("%-46s %8.0f on the manual clock\n", "frames played", reporter.Counter(run, "frames"));
    BenchSupport::Results::PrintWithin("growth per restart", growth / kRestarts / 1024, "KiB", 1024.0 / kRestarts);
    BenchSupport::Results::PrintWithin("growth over the restarts", growth / 1048576, "MiB", 1);
  }
  benchmark::Shutdown();
  return reporter.Finish();
}
