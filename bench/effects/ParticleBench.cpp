// A frame of the app with 2,000 live particles beside a hand-written loop that moves the same
// 2,000 particle records the same way (age, gravity, motion). Drawing is left out of both: the
// draw list is built only where a frame is shown, and the reference draws nothing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/support/BenchResults.h"
#include "stage/core/SceneObject.h"
#include "stage/effects/ParticleModule.h"
#include "stage/effects/ParticleSystem.h"
#include "stage/render/RenderSystem.h"
#include "stage/time/App.h"

namespace {

using namespace Stage;

constexpr int kParticles = 2000;
constexpr float kFrame = 1.0f / 60;

void BM_Korrow_ParticleFrame_2000(benchmark::State& state) {
  App app;
  auto& render = app.Module<RenderSystem>();
  render.UseNullBackend({.width = 720, .height = 1280});
  render.drawFrames = false;
  RegisterEffectTypes();
  auto& system = SceneObject::Create("Sparks").AddComponent<ParticleSystem>();
  system.maxParticles = kParticles;
  system.startLifetime = ParticleRange{1e6f, 2e6f};  // all live through the run
  system.startSpeed = ParticleRange{1, 5};
  system.gravityModifier = 0.5f;
  system.emission.rateOverTime = ParticleRange::Constant(0);
  system.Play();
  system.Emit(kParticles);
  app.Step(kFrame);
  if (!BenchSupport::WorkDone(state, system.particleCount() == kParticles, "the particles did not all live")) return;
  for (auto _ : state) {
    app.Step(kFrame);
    benchmark::DoNotOptimize(system.particles().data());
  }
  BenchSupport::WorkDone(state, system.particleCount() == kParticles, "particles were lost");
}

// The same records and the same step, written out by hand.
void BM_Reference_ParticleLoop_2000(benchmark::State& state) {
  std::vector<Particle> records(kParticles);
  for (std::size_t i = 0; i < records.size(); ++i) {
    records[i].velocity = {0, 1 + static_cast<float>(i % 5), 0};
    records[i].lifetime = 1e6f;
  }
  std::size_t count = records.size();
  const Vector3 fallStep = Vector3{0, -ParticleSystem::kGravity * 0.5f, 0} * kFrame;
  for (auto _ : state) {
    Particle* p = records.data();
    for (std::size_t i = 0; i < count;) {
      Particle& q = p[i];
      q.age += kFrame;
      if (q.age >= q.lifetime) {
        q = p[--count];
        continue;
      }
      q.velocity += fallStep;
      q.position += q.velocity * kFrame;
      ++i;
    }
    benchmark::DoNotOptimize(records.data());
    benchmark::ClobberMemory();
  }
  BenchSupport::WorkDone(state, count == records.size(), "particles were lost");
}

BENCHMARK(BM_Korrow_ParticleFrame_2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Reference_ParticleLoop_2000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  BenchSupport::Results reporter;
  if (!BenchSupport::RunInterleaved(argc, argv, reporter)) return 1;
  std::printf("\nOne frame with 2,000 live particles\n");
  reporter.PrintRatio("app frame vs hand-written loop, per frame", "BM_Korrow_ParticleFrame_2000",
                      "BM_Reference_ParticleLoop_2000", 1, 1.5);
  benchmark::Shutdown();
  return reporter.Finish();
}
