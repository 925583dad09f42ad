// Stars and particle effects on the manual clock: the three stars' timing and calls, the pool
// of stars, and the particle effect's control and duration estimate.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "effects/EffectTypes.h"
#include "effects/ParticleEffect.h"
#include "effects/StarCtrl.h"
#include "effects/StarFlyCtrl.h"
#include "stage/core/Destroy.h"
#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"
#include "stage/effects/ParticleSystem.h"
#include "stage/render/RenderSystem.h"
#include "stage/time/App.h"
#include "stage/ui/UiTypes.h"
#include "tests/support/DebuggerToLog.h"
#include "tests/support/LogCapture.h"

using namespace Stage;
using namespace Game::Effects;

namespace {

// Game time moves only by these steps, so timings are exact to about one hundredth of a second.
constexpr double kStarFrame = 0.01;

// Puts a particle system on a new child of `object`. Delay, lifetime and rate are constants and
// not ranges, so the expected durations and particle counts can be worked out by hand. The scene
// owns the system; the reference is good until its object is destroyed.
ParticleSystem& AddSystem(SceneObject& object, float delay, float duration, float lifetime, float rate, bool loop,
                          bool emitting = true) {
  auto& system = SceneObject::Create("System", object.transform()).AddComponent<ParticleSystem>();
  system.playOnAwake = false;
  system.startDelay = ParticleRange::Constant(delay);
  system.duration = duration;
  system.startLifetime = ParticleRange::Constant(lifetime);
  system.emission.rateOverTime = ParticleRange::Constant(rate);
  system.emission.enabled = emitting;
  system.loop = loop;
  // Stopping with a clear leaves the system idle and empty, so particles seen later come from a
  // play the test asked for.
  system.Stop(ParticleStopBehavior::StopEmittingAndClear);
  return system;
}

// Builds the star template, the root that emitted stars are put under, and the effect that the
// first landing sets off.
struct StarsTest : ::testing::Test {
  App app;
  StarFlyCtrl* ctrl = nullptr;
  ParticleSystem* burst = nullptr;
  std::vector<std::pair<int, double>> arrivals;  // star and game time

  StarsTest() {
    app.Module<RenderSystem>().UseNullBackend({.width = 720, .height = 1280});
    RegisterUiTypes();
    RegisterEffectTypes();
    // The star template: a root that shows and moves, a body that turns and grows.
    auto& star = SceneObject::Create("Star");
    auto& starCtrl = star.AddComponent<StarCtrl>();
    starCtrl.baseObj = Ref<SceneObject>(star);
    starCtrl.baseRect = Ref<RectTransform>(star.AddComponent<RectTransform>());
    auto& body = SceneObject::Create("Body", star.transform());
    starCtrl.body = Ref<RectTransform>(body.AddComponent<RectTransform>());
    starCtrl.appearTime = 0.3f;
    // The template itself stays hidden; the stars on show are the ones found under `root`.
    star.SetActive(false);

    auto& host = SceneObject::Create("Stars");
    auto& root = SceneObject::Create("Root", host.transform());
    auto& effectObject = SceneObject::Create("Effect", host.transform());
    // The rate is 0 and the one burst holds 40, so a count of 40 means the burst went off and
    // nothing else was emitted.
    burst = &AddSystem(effectObject, 0, 0.5f, 1, 0, false);
    burst->emission.bursts = {{.time = 0, .count = 40}};
    auto& effect = effectObject.AddComponent<ParticleEffect>();
    // Execute collects the systems, so it must come after AddSystem; before it, Play has nothing
    // to start.
    effect.Execute();
    ctrl = &host.AddComponent<StarFlyCtrl>();
    ctrl->root = Ref<RectTransform>(root.AddComponent<RectTransform>());
    ctrl->star = Ref<StarCtrl>(starCtrl);
    ctrl->effect = Ref<ParticleEffect>(effect);
    ctrl->moveSpeed = 1000;
  }

  void Run(double seconds) {
    // The small margin absorbs rounding in the summed steps, which could otherwise add a step too
    // many.
    for (double t = 0; t < seconds - 1e-9; t += kStarFrame) app.Step(kStarFrame);
  }
  void Emit(int count) {
    // From (0, 0) to (600, 800) is 1000 units, a 3-4-5 triangle, so at a moveSpeed of 1000 a
    // flight takes one second.
    ctrl->EmitStar(count, {0, 0}, {600, 800}, [this](int i) { arrivals.emplace_back(i, Time::time()); });
  }
  [[nodiscard]] int Children() const { return ctrl->root->childCount(); }
};

TEST_F(StarsTest, ThreeStarsPopUpInTurnFlyAndCallBackOnceEach) {
  // Times are compared with this start, not with zero.
  const double start = Time::time();
  Emit(3);
  ASSERT_EQ(Children(), 3);
  const auto& stars = ctrl->stars();
  for (const auto& star : stars) {
    ASSERT_TRUE(star);
    EXPECT_TRUE(star->baseObj->activeSelf());
    EXPECT_EQ(star->body->localScale().x, 0);  // about to pop up
    // Stars start scattered around the emission point, not on it: x from -50 up to 50, y from -50
    // up to 100, upper ends excluded.
    const Vector2 at = star->baseRect->anchoredPosition();
    EXPECT_GE(at.x, -50);
    EXPECT_LT(at.x, 50);
    EXPECT_GE(at.y, -50);
    EXPECT_LT(at.y, 100);
  }
  // One after another: the second grows only once the first has popped up.
  Run(0.15);
  // A star takes 0.3 s to appear. At 0.15 s the first is half grown and the second untouched; at
  // 0.45 s the second is half grown and the third still at zero.
  EXPECT_GT(stars[0]->body->localScale().x, 0);
  EXPECT_EQ(stars[1]->body->localScale().x, 0);
  Run(0.3);
  EXPECT_GT(stars[1]->body->localScale().x, 0);
  EXPECT_EQ(stars[2]->body->localScale().x, 0);

  // The first arrival sets off the burst.
  while (arrivals.empty() && Time::time() - start < 3) app.Step(kStarFrame);
  // The arrival is noticed at the end of a step, so one more step lets the burst system emit
  // before it is counted.
  app.Step(kStarFrame);
  EXPECT_EQ(burst->particleCount(), 40);
  Run(2);
  ASSERT_EQ(arrivals.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(arrivals[static_cast<std::size_t>(i)].first, i);
    // A floor for each star: its flight delay is 0.2 s plus 0.1 s for each star before it, so 0.2,
    // 0.3 and 0.4 s.
    EXPECT_GE(arrivals[static_cast<std::size_t>(i)].second - start, 0.2 + 0.1 * i);
  }
  // Each flies 1000 units at 1000 a second from its delay on; with the slow start of its
  // curve that is about one second.
  EXPECT_NEAR(arrivals[0].second - start, 0.2 + 1.0, 0.15);
  // Shrunk away and given back: hidden.
  for (const auto& star : stars) EXPECT_FALSE(star->baseObj->activeSelf());
}

TEST_F(StarsTest, NoStarsAskedForDoNothing) {
  // Zero and a negative count are both accepted and make no star, no call and no burst.
  Emit(0);
  Emit(-2);
  Run(2);
  EXPECT_EQ(Children(), 0);
  EXPECT_TRUE(arrivals.empty());
  EXPECT_EQ(burst->particleCount(), 0);
}

TEST_F(StarsTest, StarsGivenBackAreHiddenAndServeTheNextEmission) {
  Emit(3);
  Run(2.5);
  // The addresses of the first three stars are kept, so that reuse can be told from stars made
  // anew.
  std::set<const StarCtrl*> first;
  for (const auto& star : ctrl->stars()) {
    first.insert(star.get());
    EXPECT_FALSE(star->baseObj->activeSelf());
  }
  Emit(2);
  EXPECT_EQ(Children(), 3);  // no new star made
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(first.contains(ctrl->stars()[static_cast<std::size_t>(i)].get()));
    EXPECT_TRUE(ctrl->stars()[static_cast<std::size_t>(i)]->baseObj->activeSelf());
  }
  Run(2.5);
  // Three arrivals from the first emission and two from the second: a reused star calls back
  // again, once for its new flight.
  EXPECT_EQ(arrivals.size(), 5u);
}

TEST_F(StarsTest, MoreThanThreeStarsFlyThreeAndSaySo) {
  const Testing::DebuggerToLog toLog;
  const Testing::LogCapture log(Testing::LogCapture::Echo::Quiet);
  // Five are asked for, but three is the limit: the surplus is dropped, not queued, so the last
  // index to arrive is 2. The log capture must be alive before this call to see the warning.
  Emit(5);
  Run(2.5);
  EXPECT_EQ(Children(), 3);
  ASSERT_EQ(arrivals.size(), 3u);
  EXPECT_EQ(arrivals.back().first, 2);
  bool warned = false;
  for (const auto& line : log.entries()) warned |= line.text.find("5 stars asked for, 3 flown") != std::string::npos;
  EXPECT_TRUE(warned);
}

TEST(ParticleEffectTest, TheDurationIsTheLongestSystemsOrMinusOneForALoop) {
  App app;
  RegisterEffectTypes();
  struct System {
    float delay, duration, lifetime, rate;
    bool loop = false;
    bool emitting = true;
  };
  // The expected value is the largest over the emitting systems of delay plus the longer of
  // duration and lifetime, or delay plus lifetime when the rate is 0. "The longest of several"
  // gives 0 + 1, 1 + 2 and 0.2 + 1.5, so 3. A loop in an emitting system overrides all this with
  // -1.
  struct Case {
    const char* name;
    std::vector<System> systems;
    float expected;
  };
  const Case cases[] = {
      {"empty", {}, 0},
      {"one at a rate", {{0.5f, 1, 2, 10}}, 2.5f},
      {"duration longer than the lifetime", {{0.5f, 3, 2, 10}}, 3.5f},
      {"no rate: the lifetime alone", {{0.5f, 3, 2, 0}}, 2.5f},
      {"the longest of several", {{0, 1, 1, 10}, {1, 2, 0.5f, 10}, {0.2f, 0.5f, 1.5f, 0}}, 3},
      {"a loop anywhere", {{0.5f, 1, 2, 10}, {0, 1, 1, 10, true}}, -1},
      // A system that emits nothing counts nothing; the others still do.
      {"one not emitting", {{0, 9, 9, 10, false, false}, {0.5f, 1, 2, 10}}, 2.5f},
      {"none emitting", {{0, 9, 9, 10, false, false}}, 0},
      {"not emitting before a loop", {{0, 9, 9, 10, false, false}, {0, 1, 1, 10, true}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& object = SceneObject::Create(c.name);
    auto& effect = object.AddComponent<ParticleEffect>();
    // -1 also stands for an effect not yet filled; once Execute has run and found no systems, the
    // answer is 0.
    EXPECT_EQ(effect.ParticleDurtion(), -1);  // no systems yet
    for (const System& s : c.systems) AddSystem(object, s.delay, s.duration, s.lifetime, s.rate, s.loop, s.emitting);
    effect.Execute();
    EXPECT_FLOAT_EQ(effect.ParticleDurtion(), c.expected);
  }
}

TEST(ParticleEffectTest, PlayPauseAndStopReachEverySystemOnceFilled) {
  App app;
  RegisterEffectTypes();
  auto& object = SceneObject::Create("Effect");
  auto& effect = object.AddComponent<ParticleEffect>();
  // Both systems loop and their particles live 5 s, longer than the whole test, so counts change
  // only through emission, pausing and stopping.
  ParticleSystem& a = AddSystem(object, 0, 1, 5, 20, true);
  ParticleSystem& b = AddSystem(object, 0, 1, 5, 20, true);
  b.sceneObject().SetActive(false);  // found all the same
  b.sceneObject().SetActive(true);
  effect.Play();  // not filled yet: nothing
  EXPECT_FALSE(a.isPlaying());
  effect.Execute();
  ASSERT_TRUE(effect.particleSs.has_value());
  EXPECT_EQ(effect.particleSs->size(), 2u);
  EXPECT_EQ(&effect.Trans(), &object.transform());

  effect.Play();
  // 20 particles a second for 0.25 s make 5 in each system.
  app.Step(0.25);
  for (const ParticleSystem* s : {&a, &b}) {
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(s->particleCount(), 5);
  }
  effect.Pause();
  app.Step(0.25);
  for (const ParticleSystem* s : {&a, &b}) {
    EXPECT_TRUE(s->isPaused());
    EXPECT_EQ(s->particleCount(), 5);
  }
  // Execute is not run again after this, so the effect plays from the list it filled while `b`
  // still existed.
  Destroy(b.sceneObject());  // a missing system is passed over
  app.Step(0.01);
  effect.Play();
  app.Step(0.25);
  // The 5 from before the pause plus 5 from the last quarter second: paused time emitted nothing,
  // and Play resumed without clearing.
  EXPECT_EQ(a.particleCount(), 10);
  effect.Stop();
  EXPECT_TRUE(a.isStopped());
  // Stop also removes the living particles; otherwise 10 would remain, as none has reached its 5
  // s.
  EXPECT_EQ(a.particleCount(), 0);
}

}  // namespace
