/*
 * Drives two view animators, UIAnimation over an Animation component and UIAnimator over an
 * Animator state machine, through opening, idling and closing on a simulated clock. A test hands
 * labelled callbacks from the recorder to Init and Release, steps the clock, and compares the
 * recorded labels, log lines included, with the expected order. Take also empties the record, so a
 * later check sees just what came since. The shared base registers the animation types and holds
 * the clock, recorder and view; the derived fixtures add clips whose x values show which clip
 * plays and how far it has got.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/anim/Animation.h"
#include "stage/anim/Animator.h"
#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "stage/time/App.h"
#include "tests/ui/anim/Recorder.h"
#include "ui/anim/AnimTypes.h"
#include "ui/anim/UIAnimation.h"
#include "ui/anim/UIAnimator.h"

using Framework::UI::UIAnim::UIAnimation;
using Framework::UI::UIAnim::UIAnimator;
using Strings = std::vector<std::string>;
using Testing::Move;

namespace {

class ViewAnimators : public ::testing::Test {
 protected:
  void SetUp() override { Framework::UI::UIAnim::RegisterAnimTypes(); }
  [[nodiscard]] float X() const { return view.transform().localPosition().x; }
  void Init(UIAnimatorBase& animator) {
    animator.Init(calls("enter1"), calls("enter2"), calls("exit1"), calls("exit2"));
  }
  // Steps the clock by eighths of a second (exact in binary, so due times fall on frames).
  void Run(double seconds) {
    // Adding 0.5 rounds the frame count to the nearest whole number before the cast truncates it:
    // 0.375 s gives 3.5 and so 3 frames.
    for (int i = 0; i < static_cast<int>(seconds * 8 + 0.5); ++i) app.Step(0.125);
  }

  // Members are built in this order, so the clock exists before the view is created, and the view
  // before the components that derived fixtures add to it.
  Stage::App app;
  Testing::Recorder calls;
  Stage::SceneObject& view = Stage::SceneObject::Create("View");
};

class UIAnimationTest : public ViewAnimators {
 protected:
  void SetUp() override {
    ViewAnimators::SetUp();
    animation.clips = {enter, idle, exit};
    animator.mAnimation = animation;
    animator.enterClip = enter;
    animator.idleClip = idle;
    animator.exitClip = exit;
  }
  // Move takes a name, a length in seconds, and the x at the start and at the end. Half a second
  // into the idle clip x is therefore 5, and 0.125 s into the exit clip it is 50.
  Stage::DataRef<Stage::AnimationClip> enter = Move("enter", 0.5f, -100, 0);
  Stage::DataRef<Stage::AnimationClip> idle = Move("idle", 1, 0, 10, Stage::WrapMode::Loop);
  Stage::DataRef<Stage::AnimationClip> exit = Move("exit", 0.25f, 0, 100);
  Stage::Animation& animation = view.AddComponent<Stage::Animation>();
  UIAnimation& animator = view.AddComponent<UIAnimation>();
};

TEST_F(UIAnimationTest, EnterEndsAfterTheEnterClipIdleFollowsAndExitEndsInThePreEnterPose) {
  Init(animator);
  EXPECT_EQ(calls.Take(), Strings{"enter1"});
  EXPECT_TRUE(animation.IsPlaying("enter"));
  Run(0.375);
  EXPECT_TRUE(calls.seen.empty());
  // The three frames so far stop at 0.375 s; the fourth reaches 0.5 s, the enter clip's length.
  Run(0.125);
  EXPECT_EQ(calls.Take(), Strings{"enter2"});
  EXPECT_NEAR(calls.at.back(), 0.5, 1e-9) << "0.5 s of game time after Init";
  EXPECT_TRUE(animation.IsPlaying("idle")) << "the idle clip was queued after the enter clip";

  Run(0.5);
  EXPECT_NEAR(X(), 5, 1e-3);
  animator.Release(calls("done"));
  EXPECT_EQ(calls.Take(), Strings{"exit1"});
  EXPECT_TRUE(animation.IsPlaying("exit"));
  Run(0.125);
  EXPECT_NEAR(X(), 50, 1e-3);
  Run(0.125);
  EXPECT_EQ(calls.Take(), (Strings{"exit2", "done"}));
  // The exit clip itself ends at x 100, so -100 shows that another pose was taken after it.
  EXPECT_FLOAT_EQ(X(), -100) << "posed at the enter clip's first frame before the completion";
  EXPECT_FALSE(animation.isPlaying());
}

TEST_F(UIAnimationTest, AbsentClipsMakeEveryCallImmediate) {
  animator.enterClip = {};
  animator.idleClip = {};
  animator.exitClip = {};
  Init(animator);
  EXPECT_EQ(calls.Take(), (Strings{"enter1", "enter2"}));
  // The second round releases again without a new Init, so the exit callbacks given to Init must
  // survive a Release.
  for (int round = 0; round < 2; ++round) {
    animator.Release(calls("done"));
    // Every exit complains about the missing pose clip, and still completes.
    EXPECT_EQ(calls.Take(), (Strings{"exit1", "exit2", "log:param animation clip is null!", "done"}));
  }
  Run(1);
  EXPECT_TRUE(calls.seen.empty());
}

TEST_F(UIAnimationTest, AReusedInstanceGetsNoEnterEndLeftOverFromItsLastView) {
  Init(animator);
  Run(0.25);
  animator.Release(calls("done"));  // closed during the enter clip
  // The close came at 0.25 s and the exit clip lasts 0.25 s, so it ends at 0.5 s, the very moment
  // the enter end would have been due.
  Run(0.25);
  EXPECT_EQ(calls.Take(), (Strings{"enter1", "exit1", "exit2", "done"})) << "the old enter end does not come";
  animator.Init(calls("second1"), calls("second2"), nullptr, nullptr);  // the pool hands it out again
  // The new enter end is counted from the second Init: silent at 0.375 s, due at 0.5 s.
  Run(0.375);
  EXPECT_EQ(calls.Take(), Strings{"second1"});
  Run(0.125);
  EXPECT_EQ(calls.Take(), Strings{"second2"});
  Run(2);
  EXPECT_TRUE(calls.seen.empty()) << "once";
}

TEST_F(UIAnimationTest, IdleRestartsTheIdleClipAndOnlyItsEndIsReported) {
  Init(animator);
  Run(0.25);
  animator.PlayIdleAnima(calls("idle1"), calls("idle2"));
  EXPECT_EQ(calls.Take(), (Strings{"enter1"})) << "the idle start is not called";
  EXPECT_TRUE(animation.IsPlaying("idle"));
  EXPECT_FALSE(animation.IsPlaying("enter"));
  // The enter end keeps its time of 0.5 s after Init although its clip was cut off. The idle end
  // is due one clip length after the call, at 0.25 + 1 = 1.25 s, even though the clip loops.
  Run(0.25);
  EXPECT_EQ(calls.Take(), Strings{"enter2"});
  Run(0.75);
  EXPECT_EQ(calls.Take(), Strings{"idle2"});
}

// The shared controller: its placeholder clips move y, not x.
Stage::DataRef<Stage::AnimatorController> SharedController() {
  Stage::AnimationClip placeholder;
  placeholder.curves = {Stage::ClipCurve{.type = "Transform",
                                         .property = "localPosition.y",
                                         .keys = {{.time = 0, .value = {0}}, {.time = 1, .value = {50}}}}};
  Stage::AnimatorController c;
  c.defaultState = "Enter";
  // Enter names a next state and so moves on by itself; Normal and Exit name none.
  c.states = {{.name = "Enter", .motion = Stage::AnimationClip::Make("enter", placeholder), .next = "Normal"},
              {.name = "Normal", .motion = Stage::AnimationClip::Make("normal", placeholder)},
              {.name = "Exit", .motion = Stage::AnimationClip::Make("exit", placeholder)}};
  return Stage::AnimatorController::Make("views", c);
}

class UIAnimatorTest : public ViewAnimators {
 protected:
  // The animator on an inactive object, so that it wakes with its fields set, as from a file.
  UIAnimator& Make(bool withEnter, bool withExit) {
    auto& object = Stage::SceneObject::Create("Animated");
    object.SetActive(false);
    auto& machine = object.AddComponent<Stage::Animator>();
    machine.runtimeAnimatorController = SharedController();
    auto& animator = object.AddComponent<UIAnimator>();
    animator.animator = machine;
    // A clip that is left out keeps its default handle, which stands for a view without that
    // animation.
    if (withEnter) animator.enterClip = Move("viewEnter", 0.5f, -100, 0);
    animator.normalClip = Move("viewNormal", 1, 0, 0, Stage::WrapMode::Loop);
    if (withExit) animator.exitClip = Move("viewExit", 0.25f, 0, 100);
    object.SetActive(true);
    return animator;
  }
};

TEST_F(UIAnimatorTest, CallbacksAndLogLinesComeInTheirOrderOnTheClock) {
  UIAnimator& animator = Make(true, true);
  const Stage::Animator& machine = *animator.animator;
  Init(animator);
  EXPECT_EQ(calls.Take(), Strings{"enter1"});
  Run(0.25);
  EXPECT_TRUE(machine.GetCurrentAnimatorStateInfo().IsName("Enter"));
  // A quarter second into the half-second clip from -100 to 0 gives -50.
  EXPECT_NEAR(animator.transform().localPosition().x, -50, 1e-3) << "the view's own enter clip plays";
  EXPECT_FLOAT_EQ(animator.transform().localPosition().y, 0) << "not the placeholder";
  Run(0.25);
  EXPECT_EQ(calls.Take(), (Strings{"enter2", "log:Animator Exit"}));
  Run(0.5);
  EXPECT_TRUE(machine.GetCurrentAnimatorStateInfo().IsName("Normal")) << "the controller moves on";

  animator.Release(calls("done"));
  EXPECT_EQ(calls.Take(), Strings{"exit1"});
  Run(0.125);
  EXPECT_TRUE(machine.GetCurrentAnimatorStateInfo().IsName("Exit"));
  Run(0.125);
  // Here the completion comes before the log line, and x rests at the exit clip's last value.
  // UIAnimation instead goes back to the pose before entering.
  EXPECT_EQ(calls.Take(), (Strings{"exit2", "done", "log:Exit Animator Exit"}));
  EXPECT_FLOAT_EQ(animator.transform().localPosition().x, 100);
}

TEST_F(UIAnimatorTest, ACloseDuringTheEnterClipMeansItsEndNeverComes) {
  UIAnimator& animator = Make(true, true);
  Init(animator);
  Run(0.25);
  animator.Release(calls("done"));
  // One second covers both the exit's end and the enter's old due time, each 0.5 s after Init, so
  // a late enter2 would show up in the list.
  Run(1);
  EXPECT_EQ(calls.Take(), (Strings{"enter1", "exit1", "exit2", "done", "log:Exit Animator Exit"}));
}

TEST_F(UIAnimatorTest, WithoutClipsTheCallsComeAtOnceAndTheHashesStayZero) {
  UIAnimator& animator = Make(false, false);
  EXPECT_EQ(animator.enterHash(), 0);
  EXPECT_EQ(animator.exitHash(), 0);
  // Make sets a normal clip whether or not the other two are there, so this hash is filled in.
  EXPECT_EQ(animator.normalHash(), Stage::Animator::StringToHash("Normal"));
  Init(animator);
  EXPECT_EQ(calls.Take(), (Strings{"enter1", "enter2", "log:Animator Exit"}));
  animator.Release(calls("done"));
  EXPECT_EQ(calls.Take(), (Strings{"exit1", "exit2", "done", "log:Exit Animator Exit"}));
  Run(1);
  EXPECT_TRUE(calls.seen.empty());
}

}  // namespace
