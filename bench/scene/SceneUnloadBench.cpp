// Unloading a scene of 20,000 root objects beside one of 1,000, per root: unloading is linear
// when a big scene costs no more per root than a small one.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/support/BenchResults.h"
#include "stage/core/SceneManager.h"
#include "stage/core/SceneObject.h"
#include "stage/log/Log.h"
#include "stage/time/App.h"

namespace {

// Twenty times the roots of the small scene: a quadratic unload would cost about 20 times as much
// per root, far over the 1.5 goal.
constexpr int kManyRoots = 20'000;
constexpr int kFewRoots = 1'000;

void Unload(benchmark::State& state, int roots) {
  Stage::App app;
  auto& scenes = app.scenes();
  for (auto _ : state) {
    // Each iteration uses up its scene, so a new one is built with the clock stopped.
    state.PauseTiming();
    Stage::Scene& scene = scenes.CreateScene("Bench");
    // Create is given no scene, so the new one is made active before the roots are created.
    scenes.SetActiveScene(scene);
    for (int i = 0; i < roots; ++i) Stage::SceneObject::Create("Root");
    // Counted after CreateScene, so a finished unload must leave exactly one scene fewer.
    const int before = scenes.sceneCount();
    state.ResumeTiming();
    scenes.UnloadScene(scene);
    // Timed together with the request, so any work put off until this call is counted too.
    scenes.ApplyPending();
    if (!BenchSupport::WorkDone(state, scenes.sceneCount() == before - 1, "the scene was not unloaded")) break;
  }
  state.SetItemsProcessed(state.iterations() * roots);
}

void BM_Korrow_UnloadScene_ManyRoots(benchmark::State& state) { Unload(state, kManyRoots); }
void BM_Reference_UnloadScene_FewRoots(benchmark::State& state) { Unload(state, kFewRoots); }

BENCHMARK(BM_Korrow_UnloadScene_ManyRoots)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Reference_UnloadScene_FewRoots)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  Stage::Log::SetEchoToStandardError(false);
  BenchSupport::Results reporter;
  if (!BenchSupport::RunInterleaved(argc, argv, reporter)) return 1;
  std::printf("\nUnloading a scene of %d root objects beside one of %d, medians per root\n", kManyRoots, kFewRoots);
  // The two runs have different root counts, so each median is divided by its own before the ratio
  // is taken. 40 ms over 20,000 roots is 2,000 ns and 1 ms over 1,000 is 1,000 ns, which prints
  // 2.00x and NOT MET.
  BenchSupport::Results::PrintRatio("many roots vs few roots, per root",
                                    reporter.Nanoseconds("BM_Korrow_UnloadScene_ManyRoots") / kManyRoots,
                                    reporter.Nanoseconds("BM_Reference_UnloadScene_FewRoots") / kFewRoots, "ns", 1.5);
  benchmark::Shutdown();
  return reporter.Finish();
}
