// The item fly on the manual clock: the effect object flies to the chosen point, hides, starts
// that point's own animation and calls back; an index from a script outside the lists is
// refused with a log line.
#include <gtest/gtest.h>

#include "effects/EffectTypes.h"
#include "effects/GetItemEffect.h"
#include "stage/anim/TweenAnimation.h"
#include "stage/core/SceneObject.h"
#include "stage/time/App.h"
#include "tests/support/DebuggerToLog.h"
#include "tests/support/LogCapture.h"

using namespace Stage;
using Game::SimpleEffect::GetItemEffect;

namespace {

// The two points stand at x 100 and 200, so the place where the effect lands tells which index was
// used.
struct GetItemEffectTest : ::testing::Test {
  App app;
  GetItemEffect* fly = nullptr;
  TweenAnimation* pulses[2] = {};

  GetItemEffectTest() {
    Game::Effects::RegisterEffectTypes();
    auto& root = SceneObject::Create("Reward");
    root.SetActive(false);  // set up as a template is, then enabled
    fly = &root.AddComponent<GetItemEffect>();
    fly->moveDuration = 0.5f;
    fly->effect = Ref<Transform>(SceneObject::Create("Gem", root.transform()).transform());
    for (int i = 0; i < 2; ++i) {
      auto& point = SceneObject::Create("Point" + std::to_string(i), root.transform());
      point.transform().setLocalPosition({100.0f * static_cast<float>(i + 1), 50, 0});
      auto& pulse = point.AddComponent<TweenAnimation>();
      // With autoPlay off, a pulse found playing was started by the fly and not by the scene.
      pulse.autoPlay = false;
      pulse.property = "localScale";
      pulse.from = {1, 1, 1};
      pulse.to = {1.5f, 1.5f, 1};
      pulse.duration = 0.2f;
      pulses[i] = &pulse;
      // `points` and `items` are filled in step: index i must name a point and the animation on
      // that same point.
      fly->points.emplace_back(point.transform());
      fly->items.emplace_back(pulse);
    }
    root.SetActive(true);
    app.Step(0.01);
  }
};

TEST_F(GetItemEffectTest, TheEffectFliesToItsPointThenThatPointsAnimationStarts) {
  EXPECT_FALSE(fly->effect->sceneObject().activeSelf()) << "hidden once enabled";
  int calls = 0;
  fly->Move(1, [&] { ++calls; });
  EXPECT_TRUE(fly->effect->sceneObject().activeSelf());
  // 0.25 s is half of moveDuration, so the effect must be strictly between 0 and 200. The next 0.3
  // s bring the total to 0.55 s: past the landing at 0.5 s, yet inside the 0.2 s pulse, which is
  // why `isPlaying` can still be seen.
  app.RunFor(0.25);
  EXPECT_EQ(calls, 0);
  EXPECT_GT(fly->effect->localPosition().x, 0.0f);
  EXPECT_LT(fly->effect->localPosition().x, 200.0f);
  app.RunFor(0.3);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(fly->effect->sceneObject().activeSelf()) << "hidden on arrival";
  EXPECT_FLOAT_EQ(fly->effect->localPosition().x, 200.0f);
  EXPECT_TRUE(pulses[1]->isPlaying());
  EXPECT_FALSE(pulses[0]->isPlaying()) << "only the chosen point's animation";
}

TEST_F(GetItemEffectTest, AnIndexOutsideTheListsIsLoggedAndDoesNothing) {
  Testing::DebuggerToLog toLog;
  Testing::LogCapture log;
  // With two points the valid indexes are 0 and 1: -1 lies just below them, 2 just above, 99 far
  // off.
  for (int index : {-1, 2, 99}) {
    bool called = false;
    fly->Move(index, [&] { called = true; });
    // Twice the move duration, so a call that came late would be caught as well.
    app.RunFor(1.0);
    EXPECT_FALSE(called) << index;
    EXPECT_FALSE(fly->effect->sceneObject().activeSelf()) << index;
  }
  EXPECT_EQ(log.Count("GetItemEffect.Move: index"), 3);
}

}  // namespace
