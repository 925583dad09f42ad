/*
 * Plays small state controllers through an Animator and checks the current state, its normalized
 * time and the pose after hand-made clock steps. A controller is assigned first; the animator then
 * enters a state, moves its clip on with the clock and follows the state's `next` when the clip
 * ends. Normalized time is counted in clip lengths, while x moves 10 units per second of clip
 * time. Further tests ask for states by name and hash, combine speeds with the time scale and swap
 * clips through an override controller.
 */
#include <gtest/gtest.h>

#include "stage/anim/AnimTypes.h"
#include "stage/anim/Animator.h"
#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "stage/time/App.h"
#include "stage/time/Time.h"
#include "tests/stage/anim/Clips.h"
#include "tests/support/LogCapture.h"

using namespace Stage;
using namespace Stage::Testing;

namespace {

// The shared view controller: Enter → Normal (looping), Exit holds its end.
DataRef<AnimatorController> ViewController() {
  AnimatorController c;
  c.defaultState = "Enter";
  // Enter ends at x = 5 after 0.5 s and Exit at x = 2.5 after 0.25 s. Normal and Exit name no next
  // state, so neither is left by itself.
  c.states = {{.name = "Enter", .motion = Slide("enter", 0.5f), .next = "Normal"},
              {.name = "Normal", .motion = Slide("normal", 1, WrapMode::Loop)},
              {.name = "Exit", .motion = Slide("exit", 0.25f)}};
  return AnimatorController::Make("view", std::move(c));
}

class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAnimTypes();
    app.time().maximumDeltaTime = 10;  // long steps stay whole
  }
  [[nodiscard]] float X() const { return object.transform().localPosition().x; }
  // Asks the animator anew on each call, so the answer fits the latest step.
  [[nodiscard]] AnimatorStateInfo Info() const { return animator.GetCurrentAnimatorStateInfo(0); }

  // The app comes first, so it exists before the object and the animator are made.
  App app;
  SceneObject& object = SceneObject::Create("View");
  Animator& animator = object.AddComponent<Animator>();
};

TEST_F(AnimatorTest, StartsInTheDefaultStateAndMovesOnWhenItsClipEnds) {
  animator.runtimeAnimatorController = ViewController();
  app.Step(0.25);
  EXPECT_TRUE(Info().IsName("Enter"));
  EXPECT_TRUE(Info().IsName("Base Layer.Enter"));
  EXPECT_FLOAT_EQ(Info().normalizedTime, 0.5f);
  EXPECT_FLOAT_EQ(X(), 2.5f);
  app.Step(0.35);  // 0.1 s past the enter clip's end
  EXPECT_TRUE(Info().IsName("Normal"));
  EXPECT_NEAR(Info().normalizedTime, 0.1, 1e-5) << "the rest of the step goes to the next state";
  EXPECT_NEAR(X(), 1, 1e-4);
  EXPECT_TRUE(Info().loop);
  // The time becomes 0.1 + 1.5 = 1.6: one whole pass and 0.6 of the next. The whole part stays in
  // the normalized time, while the pose uses the rest, x = 6.
  app.Step(1.5);
  EXPECT_TRUE(Info().IsName("Normal")) << "a looping state stays";
  EXPECT_NEAR(Info().normalizedTime, 1.6, 1e-5);
  EXPECT_NEAR(X(), 6, 1e-3);
}

TEST_F(AnimatorTest, PlaysStatesByNameOrHashAndHoldsTheEndWithoutATransition) {
  animator.runtimeAnimatorController = ViewController();
  const auto exitHash = Animator::StringToHash("Exit");
  EXPECT_TRUE(animator.HasState(0, exitHash));
  // Names are hashed with their case, so "exit" does not find "Exit".
  EXPECT_FALSE(animator.HasState(0, Animator::StringToHash("exit")));
  animator.Play(exitHash);
  app.Step(0.1);
  EXPECT_TRUE(Info().IsName("Exit"));
  app.Step(1);
  EXPECT_TRUE(Info().IsName("Exit"));
  EXPECT_FLOAT_EQ(X(), 2.5f) << "the last frame of the exit clip";

  animator.Play("Normal", -1, 0.5f);
  // A step of zero seconds applies the new start time without moving on: half of the 1 s clip, x =
  // 5.
  app.Step(0);
  EXPECT_FLOAT_EQ(X(), 5) << "started at half the clip";
  // Going on from 0.5 by 0.1 s gives x = 6; a restart would give 1.
  animator.Play("Normal");  // plays already: goes on
  app.Step(0.1);
  EXPECT_NEAR(X(), 6, 1e-4);
}

// Three requests that cannot be met: an unknown name, an unknown hash and a known state on a layer
// that does not exist. Each logs its own warning and Enter stays current.
TEST_F(AnimatorTest, AnUnknownStateIsAWarningAndChangesNothing) {
  const ::Testing::LogCapture log(::Testing::LogCapture::Echo::Quiet);
  animator.runtimeAnimatorController = ViewController();
  app.Step(0.1);
  animator.Play("Missing");
  animator.Play(12345);
  animator.Play("Exit", 2);
  EXPECT_TRUE(log.Has("no state \"Missing\""));
  EXPECT_TRUE(log.Has("no state of hash 12345"));
  EXPECT_TRUE(log.Has("not layer 2"));
  EXPECT_TRUE(Info().IsName("Enter"));
}

TEST_F(AnimatorTest, SpeedsMultiplyAndUnscaledModeIgnoresTheTimeScale) {
  AnimatorController c;
  // No default state is named here, and the only state is the one that plays.
  c.states = {{.name = "Fast", .motion = Slide("slide", 1), .speed = 2}};
  animator.runtimeAnimatorController = AnimatorController::Make("fast", c);
  // The state's speed times the animator's is 2 * 1.5 = 3, so 0.1 s moves the clip by 0.3.
  animator.speed = 1.5f;
  app.Step(0.1);
  EXPECT_NEAR(Info().normalizedTime, 0.3, 1e-5);

  // At a time scale of 0 the unscaled mode still adds 0.3, giving 0.6; back in Normal mode the
  // same step adds nothing.
  animator.updateMode = AnimatorUpdateMode::UnscaledTime;
  Time::setTimeScale(0);
  app.Step(0.1);
  Time::setTimeScale(1);
  EXPECT_NEAR(Info().normalizedTime, 0.6, 1e-5);
  animator.updateMode = AnimatorUpdateMode::Normal;
  Time::setTimeScale(0);
  app.Step(0.1);
  Time::setTimeScale(1);
  EXPECT_NEAR(Info().normalizedTime, 0.6, 1e-5);
}

// Overrides are keyed by the clip's name, "enter", and not by the state's name, "Enter".
TEST_F(AnimatorTest, AnOverrideControllerSwapsClipsByTheirNames) {
  const auto shared = ViewController();
  auto swapped = std::make_shared<AnimatorOverrideController>(shared);
  AnimationClip grow;
  grow.curves = {Curve("Transform", "localScale", {Key(0, {1, 1, 1}), Key(2, {3, 3, 3})})};
  swapped->Set("enter", AnimationClip::Make("viewEnter", grow));
  swapped->Set("exit", {});  // no override: the controller's own
  EXPECT_EQ(swapped->overridesCount(), 1);

  // Another object keeps the plain controller.
  auto& plain = SceneObject::Create("Plain").AddComponent<Animator>();
  plain.runtimeAnimatorController = shared;
  animator.SetOverrideController(swapped);
  // After 1 s the swapped animator is halfway through its 2 s clip, with a scale of 2 between 1
  // and 3, and so still in Enter. The plain one passed the end of its 0.5 s clip and is in Normal:
  // the override does not alter the shared controller.
  app.Step(1);
  EXPECT_TRUE(Info().IsName("Enter"));
  EXPECT_FLOAT_EQ(Info().length, 2);
  EXPECT_EQ(animator.GetCurrentClip().name(), "viewEnter");
  EXPECT_NEAR(object.transform().localScale().x, 2, 1e-4);
  EXPECT_FLOAT_EQ(X(), 0) << "the replaced clip does not play";
  EXPECT_TRUE(plain.GetCurrentAnimatorStateInfo().IsName("Normal"));
  EXPECT_EQ(plain.GetCurrentClip().name(), "normal");
}

TEST_F(AnimatorTest, HashesAreStableThirtyTwoBitNames) {
  // The same text is built in two ways, so equal hashes must come from the characters and not from
  // where the string is stored.
  EXPECT_EQ(Animator::StringToHash("Enter"), Animator::StringToHash(std::string("Ent") + "er"));
  EXPECT_NE(Animator::StringToHash("Enter"), Animator::StringToHash("Exit"));
  EXPECT_EQ(Animator::StringToHash(""), static_cast<std::int32_t>(2166136261u));
  EXPECT_EQ(AnimatorStateInfo{}.shortNameHash, 0) << "no state reads as zero";
  // This animator was given no controller, so its info matches no state name.
  EXPECT_FALSE(animator.GetCurrentAnimatorStateInfo().IsName("Enter"));
}

}  // namespace
