/*
 * Plays short clips through LegacyAnimation and checks which callbacks come, when they come, and
 * what pose the object is left in. The clips move only the object's x, so its position shows which
 * frame is displayed, while the recorder keeps callbacks and log lines in one sequence. Time moves
 * only when a test steps the app. Most cases share a fixture with three clips; one builds a bare
 * object to see how the player copes without an animation.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/anim/Animation.h"
#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "stage/time/App.h"
#include "tests/ui/anim/Recorder.h"
#include "ui/anim/AnimTypes.h"
#include "ui/anim/LegacyAnimation.h"
#include "util/general/StageUtility.h"

using Framework::Anim::LegacyAnimation;
using Strings = std::vector<std::string>;
using Testing::Move;

namespace {

class LegacyAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Framework::UI::UIAnim::RegisterAnimTypes();
    // Made inactive, so that the player finds its animation when it wakes, as from a file.
    object.SetActive(false);
    // The numbers are length, start x and end x: "jump" goes from 0 to 10 in one second, "rest"
    // from 5 to 7 in half a second, "wave" from 20 to 30 in one second.
    animation.clips = {Move("jump", 1, 0, 10), Move("rest", 0.5f, 5, 7), Move("wave", 1, 20, 30)};
    legacy.defaultAnim = "rest";
    object.SetActive(true);
  }
  [[nodiscard]] float X() const { return object.transform().localPosition().x; }
  // Steps of 0.125 s are exact in binary, so times add up without drift and a check can sit
  // exactly on a clip's end. 0.875 s is 7 steps, one short of the end of "jump".
  void Run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 8 + 0.5); ++i) app.Step(0.125);
  }

  Stage::App app;
  Testing::Recorder calls;
  // Members are initialised in the order they are declared, so the object has to stand above the
  // two components that are added to it.
  Stage::SceneObject& object = Stage::SceneObject::Create("Hero");
  Stage::Animation& animation = object.AddComponent<Stage::Animation>();
  LegacyAnimation& legacy = object.AddComponent<LegacyAnimation>();
};

TEST_F(LegacyAnimationTest, NoDelayPlaysAtOnceAndDoneComesAfterTheClipsLength) {
  legacy.PlayAnim("jump", calls("done"), calls("event"), 0);
  EXPECT_TRUE(animation.IsPlaying("jump"));
  EXPECT_EQ(legacy.GetCurrentClip(), "jump");
  Run(0.875);
  // After seven of the eight steps the clip is still running; the eighth brings the callback and
  // clears the current clip's name.
  EXPECT_TRUE(calls.seen.empty());
  Run(0.125);
  EXPECT_EQ(calls.Take(), Strings{"done"});
  EXPECT_EQ(legacy.GetCurrentClip(), "");
}

// One row of the delay test, in which "jump" is asked for with a 1.5 s delay. Left alone, it
// starts at 1.5 s and, being one second long, is done at 2.5 s.
struct DelayCase {
  const char* what;
  double disableAt;  // < 0: never
  bool plays;        // at 1.5 s
  bool done;         // at 2.5 s
};

class LegacyDelay : public LegacyAnimationTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(LegacyDelay, ADelayedPlayStartsLaterAndDisablingCancelsWhatIsPending) {
  const DelayCase& c = GetParam();
  legacy.PlayAnim("jump", calls("done"), nullptr, 1.5f);
  EXPECT_FALSE(animation.isPlaying());
  double now = 0;
  // Advances to an absolute time and stops on the way to disable the player if that moment lies
  // after now and no later than t. With disableAt 2.0, going from 1.5 to 3 runs 0.5 s, disables,
  // then runs 1 s. As now has reached disableAt by then, later calls do not disable again.
  const auto runTo = [&](double t) {
    if (c.disableAt >= 0 && now < c.disableAt && c.disableAt <= t) {
      Run(c.disableAt - now);
      legacy.setEnabled(false);
      now = c.disableAt;
    }
    Run(t - now);
    now = t;
  };
  // One step before the delay is over.
  runTo(1.375);
  EXPECT_FALSE(animation.isPlaying());
  runTo(1.5);
  EXPECT_EQ(animation.IsPlaying("jump"), c.plays) << c.what;
  runTo(3);
  // Disabling during play drops the completion too, although the clip had already started.
  EXPECT_EQ(calls.Take(), c.done ? Strings{"done"} : Strings{}) << c.what;
}

// The second row disables inside the 1.5 s delay, the third between the start at 1.5 s and the end
// at 2.5 s.
INSTANTIATE_TEST_SUITE_P(Delays, LegacyDelay,
                         ::testing::Values(DelayCase{"left alone", -1, true, true},
                                           DelayCase{"disabled before the start", 1.0, false, false},
                                           DelayCase{"disabled while it plays", 2.0, true, false}));

TEST_F(LegacyAnimationTest, ASecondPlayReplacesTheFirstAndItsDoneComesOnce) {
  legacy.PlayAnim("jump", calls("first"), nullptr, 0);
  Run(0.25);
  legacy.PlayAnim("wave", calls("second"), nullptr, 0);
  Run(3);
  EXPECT_EQ(calls.Take(), Strings{"second"});
  // Only callbacks add to the times, and Take does not clear them, so the last entry is the second
  // callback: 0.25 s before the play plus a length of 1 s.
  EXPECT_NEAR(calls.at.back(), 1.25, 1e-9) << "the second clip's length after the second play";

  legacy.PlayAnim("jump", calls("delayed"), nullptr, 1);
  legacy.PlayAnim("wave", calls("now"), nullptr, 0);
  // Long enough for the start that was pending at one second to show up, had it survived.
  Run(3);
  EXPECT_EQ(calls.Take(), Strings{"now"}) << "the first's pending start is dropped too";
}

TEST_F(LegacyAnimationTest, ClipEventsReachTheEventCallback) {
  Stage::AnimationClip clip;
  // The clip has no curves, so its length is given directly.
  clip.length = 1;
  clip.events = {{.time = 0.5f, .functionName = "PlayEvent"}};
  animation.AddClip(Stage::AnimationClip::Make("cheer", clip), "cheer");
  legacy.PlayAnim("cheer", calls("done"), calls("event"), 0);
  Run(1);
  EXPECT_EQ(calls.Take(), (Strings{"event", "done"}));
}

TEST_F(LegacyAnimationTest, ResetFreezesAtTheFirstOrLastFrame) {
  EXPECT_EQ(legacy.GetCurrentClip(), "");
  // False asks for the last frame, true for the first.
  legacy.ResetAnim("jump", false);
  EXPECT_FLOAT_EQ(X(), 10);
  EXPECT_FALSE(animation.isPlaying());
  legacy.ResetAnim("jump", true);
  EXPECT_FLOAT_EQ(X(), 0);

  legacy.PlayAnim("wave", nullptr, nullptr, 0);  // a playing clip wins over the name
  Run(0.25);
  legacy.ResetAnim("jump", false);
  // 30 is the end of "wave"; the named "jump" would have given 10.
  EXPECT_FLOAT_EQ(X(), 30);
  EXPECT_FALSE(animation.isPlaying());
  Run(0.5);
  EXPECT_FLOAT_EQ(X(), 30) << "frozen";

  legacy.ResetAnim("", true);  // nothing plays, no name: nothing
  EXPECT_FLOAT_EQ(X(), 30);
  legacy.ResetAnim("jump", false);
  legacy.PlayAnim("jump", calls("done"), nullptr, 0);  // frozen at its end: plays from the start
  Run(0.5);
  // Halfway through "jump" again, so the earlier freeze at 10 did not carry over into this play.
  EXPECT_FLOAT_EQ(X(), 5);
  Run(0.5);
  EXPECT_EQ(calls.Take(), Strings{"done"});
}

TEST_F(LegacyAnimationTest, DefaultDisplayShowsTheDefaultClipsFirstFrame) {
  legacy.PlayAnim("jump", nullptr, nullptr, 0);
  Run(0.5);
  legacy.SetDefaultDisplay();
  EXPECT_FLOAT_EQ(X(), 5);
  EXPECT_FALSE(animation.isPlaying());
  legacy.StopAnim();  // nothing plays: fine
  legacy.PlayQueued("rest");
  // With nothing playing, a queued clip starts at once.
  EXPECT_TRUE(animation.IsPlaying("rest"));
}

TEST(LegacyAnimationAlone, WithoutAnAnimationNothingPlaysAndDoneNeverComes) {
  Framework::UI::UIAnim::RegisterAnimTypes();
  Stage::App app;
  Testing::Recorder calls;
  auto& legacy = Stage::SceneObject::Create("Bare").AddComponent<LegacyAnimation>();
  legacy.PlayAnim("jump", calls("done"), nullptr, 0);
  legacy.SetDefaultDisplay();
  legacy.ResetAnim("jump", true);
  app.Step(0.25);
  EXPECT_EQ(legacy.GetCurrentClip(), "");
  // The recorder takes in log lines as well, so an empty list means that the calls above were
  // silent too.
  EXPECT_TRUE(calls.seen.empty());

  // An animation added later is found when it is needed.
  auto& animation = legacy.sceneObject().AddComponent<Stage::Animation>();
  // As long as the single step below, which therefore completes it.
  animation.clips = {Move("jump", 0.25f, 0, 1)};
  legacy.PlayAnim("jump", calls("done"), nullptr, 0);
  EXPECT_EQ(legacy.GetCurrentClip(), "jump");
  app.Step(0.25);
  EXPECT_EQ(calls.seen, Strings{"done"});
}

// The first-frame pose of StageUtility, with both overloads.
TEST_F(LegacyAnimationTest, SamplePosesTheFirstFrameOrSaysWhyNot) {
  legacy.PlayAnim("wave", nullptr, nullptr, 0);
  Run(0.5);
  // Sampling also ends the "wave" that was playing.
  StageUtility::Sample(animation, "jump");
  EXPECT_FLOAT_EQ(X(), 0);
  EXPECT_FALSE(animation.isPlaying());

  const auto fresh = Move("slide", 1, -40, 40);
  StageUtility::Sample(animation, fresh);
  EXPECT_FLOAT_EQ(X(), -40);
  EXPECT_EQ(animation.GetState("slide")->clip, fresh) << "a clip it lacked joins under its own name";
  EXPECT_TRUE(calls.Take().empty());

  StageUtility::Sample(animation, Stage::DataRef<Stage::AnimationClip>{});
  StageUtility::Sample(animation, "");
  StageUtility::Sample(animation, "ghost");
  // A null clip and an empty name give the same message, while a name without a state gives its
  // own. None of them changes the pose.
  EXPECT_EQ(calls.Take(), (Strings{"log:param animation clip is null!", "log:param animation clip is null!",
                                   "log:animation state is null!"}));
  EXPECT_FLOAT_EQ(X(), -40);
}

}  // namespace
