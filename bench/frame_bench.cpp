// One frame of the engine with 10,000 behaviours that override Update and 500 running tweens,
// beside a reference loop that makes the same 10,000 virtual calls and 500 eased
// interpolations into the same transforms directly; and an empty frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchResults.h"
#include "stage/core/Behaviour.h"
#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "stage/log/Log.h"
#include "stage/time/App.h"
#include "stage/tween/Tweens.h"

namespace {

constexpr int kBehaviours = 10'000;
constexpr int kTweens = 500;
constexpr double kFrame = 1.0 / 30.0;

class EmptyUpdate : public Stage::Behaviour {
 public:
  static constexpr const char* kTypeName = "Bench.EmptyUpdate";
  void Update() override {}
};

// A scene with `behaviours` updating objects, the first `tweens` of them moving forever.
struct World {
  std::unique_ptr<Stage::App> app = std::make_unique<Stage::App>();
  std::vector<Stage::Behaviour*> behaviours;
  std::vector<Stage::Transform*> moving;

  World(int behaviourCount, int tweenCount) {
    Stage::Tweens::SetCapacity(500, 100);  // as the bootstrap sets it
    for (int i = 0; i < behaviourCount; ++i)
      behaviours.push_back(&Stage::SceneObject::Create("Updating").AddComponent<EmptyUpdate>());
    for (int i = 0; i < tweenCount; ++i) {
      auto& object = Stage::SceneObject::Create("Moving");
      moving.push_back(&object.transform());
      Stage::Tweens::LocalPosition(object.transform(), {100, 50, 0}, 1).SetLoops(-1, Stage::LoopMode::Yoyo);
    }
    app->Step(kFrame);  // Start calls and tween start values out of the way
  }
};

void BM_Frame(benchmark::State& state, int behaviourCount, int tweenCount) {
  World world(behaviourCount, tweenCount);
  for (auto _ : state) world.app->Step(kFrame);
}

void BM_Frame_Full(benchmark::State& state) { BM_Frame(state, kBehaviours, kTweens); }
void BM_Frame_BehavioursOnly(benchmark::State& state) { BM_Frame(state, kBehaviours, 0); }
void BM_Frame_TweensOnly(benchmark::State& state) { BM_Frame(state, 0, kTweens); }

// Only the clock, the phases and an idle tweening engine.
void BM_Frame_Empty(benchmark::State& state) {
  Stage::App app;
  (void)Stage::Tweens::Engine();
  app.Step(kFrame);
  for (auto _ : state) app.Step(kFrame);
}

// The same calls and interpolations written by hand: each moving transform keeps its own
// clock and is eased and written directly, with no frame phases, pools or callbacks.
void BM_Reference_Full(benchmark::State& state) {
  World world(kBehaviours, 0);
  struct Moving {
    Stage::Transform* transform;
    double duration;
    double elapsed = 0;
  };
  std::vector<Moving> moving;
  for (int i = 0; i < kTweens; ++i) moving.push_back({&Stage::SceneObject::Create("Moving").transform(), 1.0});
  const Stage::Vector3 from{0, 0, 0}, to{100, 50, 0};
  for (auto _ : state) {
    for (Stage::Behaviour* b : world.behaviours) b->Update();
    for (Moving& m : moving) {
      m.elapsed += kFrame;
      if (m.elapsed >= m.duration) m.elapsed -= m.duration;
      const auto u = static_cast<float>(m.elapsed / m.duration);
      const float eased = 1 - (1 - u) * (1 - u);
      m.transform->setLocalPosition(Stage::Vector3::Lerp(from, to, eased));
    }
    benchmark::ClobberMemory();
  }
}

// Repeated, and compared by their medians: the frame is short enough for noise to matter.
BENCHMARK(BM_Frame_Full)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_Reference_Full)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_Frame_BehavioursOnly)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_Frame_TweensOnly)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_Frame_Empty)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  Stage::Log::SetEchoToStandardError(false);
  BenchSupport::Results reporter;
  if (!BenchSupport::RunInterleaved(argc, argv, reporter)) return 1;
  const auto microseconds = [&](const char* name) { return reporter.Nanoseconds(name) / 1e3; };
  std::printf("\nFrame with %d updating behaviours and %d tweens, medians\n", kBehaviours, kTweens);
  BenchSupport::Results::PrintRatio("frame vs hand-written reference", microseconds("BM_Frame_Full"),
                                    microseconds("BM_Reference_Full"), "us", 1.25);
  BenchSupport::Results::PrintFigure("frame, behaviours only", microseconds("BM_Frame_BehavioursOnly"), "us");
  BenchSupport::Results::PrintFigure("frame, tweens only", microseconds("BM_Frame_TweensOnly"), "us");
  BenchSupport::Results::PrintGoal("empty frame", microseconds("BM_Frame_Empty"), "us", 5);
  benchmark::Shutdown();
  return reporter.Finish();
}
