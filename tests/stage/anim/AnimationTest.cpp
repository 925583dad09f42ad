/*
 * Drives an Animation component with hand-made clock steps and reads the outcome mostly from the
 * object's local x. A test usually adds clips under a name, starts one, steps the app and compares
 * the pose and the playing flags. The slide clips move x by 10 units per second of clip time, so
 * expected values follow from the step lengths: 0.25 s gives 2.5. Beyond plain playback the tests
 * cover wrap modes, events, the queue, the state list, refused clips, unscaled time and sampling
 * without a step.
 */
#include <gtest/gtest.h>

#include "stage/anim/AnimTypes.h"
#include "stage/anim/Animation.h"
#include "stage/core/Destroy.h"
#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "stage/time/App.h"
#include "stage/time/Time.h"
#include "tests/stage/anim/Clips.h"
#include "tests/support/LogCapture.h"

using namespace Stage;
using namespace Stage::Testing;

namespace {

class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAnimTypes();
    app.time().maximumDeltaTime = 10;  // long steps stay whole
  }
  [[nodiscard]] float X() const { return object.transform().localPosition().x; }
  // Steps the clock in frames of `frame` seconds for `seconds`.
  void Run(double seconds, double frame) {
    // The small margin absorbs rounding in the running sum: ten additions of 0.1 stay just under
    // 1, which would otherwise add an eleventh frame. A length that is no multiple of the frame is
    // overrun: 2.25 s in frames of 0.1 takes 23 frames, 2.3 s.
    for (double t = 0; t + 1e-9 < seconds; t += frame) app.Step(frame);
  }

  // Members are built in this order, so the app exists before the object and its component are
  // made, and it is destroyed last.
  App app;
  SceneObject& object = SceneObject::Create("Panel");
  Animation& animation = object.AddComponent<Animation>();
};

TEST_F(AnimationTest, AOnceClipPlaysItsLengthThenStopsRewoundAtItsLastPose) {
  animation.AddClip(Slide("slide", 1), "slide");
  ASSERT_TRUE(animation.Play("slide"));
  app.Step(0.25);
  EXPECT_FLOAT_EQ(X(), 2.5f);
  EXPECT_TRUE(animation.IsPlaying("slide"));
  app.Step(0.5);
  EXPECT_FLOAT_EQ(X(), 7.5f);
  // This step would take the clip to 1.25 s. The pose stops at the 1 s end, x = 10, while the
  // state's time goes back to 0.
  app.Step(0.5);
  EXPECT_FLOAT_EQ(X(), 10) << "the end is shown, not passed";
  EXPECT_FALSE(animation.isPlaying());
  EXPECT_EQ(animation["slide"]->time, 0);
  // The rewound time must not reach the pose: one more step leaves x at 10 and not at 0.
  app.Step(0.5);
  EXPECT_FLOAT_EQ(X(), 10);
}

// One row: the wrap mode of the clip and of the component, the seconds played in frames of 0.25,
// then the expected x and whether the clip still plays.
struct WrapCase {
  WrapMode clipMode;
  WrapMode componentMode;
  double played;
  float x;
  bool playing;
};

class AnimationWrap : public AnimationTest, public ::testing::WithParamInterface<WrapCase> {};

// The component's mode counts only where the clip's own mode is Default, as the last two rows
// show.
TEST_P(AnimationWrap, WrapModeDecidesThePoseAndWhetherItGoesOn) {
  const WrapCase& c = GetParam();
  animation.wrapMode = c.componentMode;
  animation.AddClip(Slide("slide", 1, c.clipMode), "slide");
  animation.Play("slide");
  Run(c.played, 0.25);
  EXPECT_NEAR(X(), c.x, 1e-4);
  EXPECT_EQ(animation.IsPlaying("slide"), c.playing);
}

// Looping for 2.25 s is 0.25 s into the third cycle, x = 2.5. Ping-pong at 1.25 s is 0.25 s into
// the way back, x = 7.5, and at 2.25 s it moves forward again. ClampForever shows the same end
// pose as Once but still counts as playing.
INSTANTIATE_TEST_SUITE_P(
    Modes, AnimationWrap,
    ::testing::Values(WrapCase{WrapMode::Default, WrapMode::Default, 1.5, 10, false},  // once
                      WrapCase{WrapMode::Loop, WrapMode::Default, 2.25, 2.5, true},
                      WrapCase{WrapMode::PingPong, WrapMode::Default, 1.25, 7.5, true},
                      WrapCase{WrapMode::PingPong, WrapMode::Default, 2.25, 2.5, true},
                      WrapCase{WrapMode::ClampForever, WrapMode::Default, 3, 10, true},
                      WrapCase{WrapMode::Default, WrapMode::Loop, 1.5, 5, true},   // the component's mode
                      WrapCase{WrapMode::Once, WrapMode::Loop, 1.5, 10, false}));  // the clip's own wins

// A step must fire each event it passes, even when it spans several cycles: the 2.25 s frame has
// to deliver five marks at once. The 0.1 s frames end at 2.3 s, still short of the next event at
// 2.5 s, so the count is the same.
TEST_F(AnimationTest, EventsFireOncePerPassWhateverTheFrameSize) {
  auto& sink = object.AddComponent<EventSink>();
  animation.AddClip(Slide("spin", 1, WrapMode::Loop, {{0, "Mark"}, {0.5f, "Mark"}}), "spin");
  for (const double frame : {0.25, 0.1, 2.25}) {
    SCOPED_TRACE(frame);
    sink.marks.clear();
    // Stopping first makes the clip start over for each frame size, so that its event at time 0
    // fires again.
    animation.Stop();
    animation.Play("spin");
    const double start = Time::time();
    Run(2.25, frame);
    // Passes: 0 and 0.5 of the first two cycles, 0 of the third.
    ASSERT_EQ(sink.marks.size(), 5u);
    // A mark holds the clock time of the frame that fired it. The event at 0 is therefore seen at
    // 0.25, when the first step ends; the others fall exactly on frame ends. Only this frame size
    // is compared by time.
    if (frame == 0.25) {
      const double expected[] = {0.25, 0.5, 1.0, 1.5, 2.0};  // the frame that passes each
      for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(sink.marks[i] - start, expected[i], 1e-6);
    }
  }
}

TEST_F(AnimationTest, AnEventWithoutReceiverIsAWarningAndPlayGoesOn) {
  const ::Testing::LogCapture log(::Testing::LogCapture::Echo::Quiet);
  animation.AddClip(Slide("slide", 1, WrapMode::Once, {{0.5f, "Nobody"}}), "slide");
  animation.Play("slide");
  // The step passes the event at 0.5 s. No component takes "Nobody", yet the pose still reaches
  // 0.75 s.
  app.Step(0.75);
  EXPECT_TRUE(log.Has("animation event \"Nobody\""));
  EXPECT_FLOAT_EQ(X(), 7.5f);
}

// Boom is reflected so that a clip event can call it by name; it destroys its own object while the
// animation is still handing out events.
struct SelfDestroyer : Behaviour {
  static constexpr const char* kTypeName = "Testing.SelfDestroyer";
  static void Reflect(TypeBuilder<SelfDestroyer>& t) { t.Base<Behaviour>().Method("Boom", &SelfDestroyer::Boom); }
  void Boom() { DestroyImmediate(sceneObject()); }
};

// One step of 0.75 s passes both events. The first destroys the object, so the second has no
// receiver left. Afterwards the fixture's `object` and `animation` refer to something destroyed,
// so only `watched` is asked, and the last step shows that the app runs on.
TEST_F(AnimationTest, AnEventMayDestroyTheAnimatedObject) {
  object.AddComponent<SelfDestroyer>();
  animation.AddClip(Slide("slide", 1, WrapMode::Loop, {{0.25f, "Boom"}, {0.5f, "Boom"}}), "slide");
  animation.Play("slide");
  const Ref<SceneObject> watched(object);
  app.Step(0.75);
  EXPECT_FALSE(watched);
  app.Step(0.75);
}

TEST_F(AnimationTest, AQueuedClipFollowsWhenEverythingPlayingHasEnded) {
  animation.AddClip(Slide("enter", 0.5f), "enter");
  animation.AddClip(Slide("idle", 1, WrapMode::Loop), "idle");
  EXPECT_TRUE(animation.PlayQueued("enter")) << "nothing plays: at once";
  EXPECT_TRUE(animation.IsPlaying("enter"));
  animation.PlayQueued("idle");
  app.Step(0.25);
  EXPECT_FALSE(animation.IsPlaying("idle"));
  // The enter clip ends exactly here, at 0.5 s, and idle starts in the same frame from its own
  // time 0, so x drops from the slide to 0.
  app.Step(0.25);
  EXPECT_TRUE(animation.IsPlaying("idle"));
  EXPECT_FALSE(animation.IsPlaying("enter"));
  EXPECT_FLOAT_EQ(X(), 0) << "the queued clip shows its first frame in the frame it starts";
  app.Step(0.25);
  EXPECT_FLOAT_EQ(X(), 2.5f);

  // Idle is queued behind enter and then dropped by Stop. When enter is played again and ends
  // within the 1 s step, nothing follows it.
  animation.Stop();
  animation.Play("enter");
  animation.PlayQueued("idle");
  animation.Stop();
  animation.Play("enter");
  app.Step(1);
  EXPECT_FALSE(animation.isPlaying()) << "Stop drops the queue";
}

TEST_F(AnimationTest, StatesKeepTheComponentsOrderAndOneStatePerName) {
  auto& other = SceneObject::Create("Other");
  other.SetActive(false);
  auto& list = other.AddComponent<Animation>();
  // The default clip takes the first place and is not repeated when it also stands in `clips`;
  // added clips come last. Replacing "a" keeps its place, but its length goes from 1 to 3.
  list.clip = Slide("b", 1);
  list.clips = {Slide("a", 1), list.clip, Slide("c", 1)};
  list.AddClip(Slide("d", 2), "d");
  list.AddClip(Slide("a2", 3), "a");  // a known name gets the new clip
  std::vector<std::string> names;
  for (const auto& s : list.states()) names.push_back(s->name);
  EXPECT_EQ(names, (std::vector<std::string>{"b", "a", "c", "d"}));
  EXPECT_FLOAT_EQ(list["a"]->length(), 3);
  list.RemoveClip("c");
  EXPECT_EQ(list.GetClipCount(), 3);
  EXPECT_EQ(list.GetState("c"), nullptr);
}

TEST_F(AnimationTest, PlayingAMissingOrBrokenStateSaysWhyAndPlaysNothing) {
  const ::Testing::LogCapture log(::Testing::LogCapture::Echo::Quiet);
  EXPECT_FALSE(animation.Play("ghost"));
  EXPECT_TRUE(log.Has("no animation state \"ghost\""));
  EXPECT_FALSE(animation.Play()) << "no default clip";
  AnimationClip broken;
  // A position key needs three values and this one has one, so the clip fails its check; Play then
  // returns false and logs the reason.
  broken.curves = {Curve("Transform", "localPosition", {Key(0, {1})})};
  animation.clips = {AnimationClip::Make("broken", broken)};
  auto& fresh = SceneObject::Create("Fresh").AddComponent<Animation>();
  fresh.clips = animation.clips;
  EXPECT_FALSE(fresh.Play("broken"));
  EXPECT_TRUE(log.Has("key 0 has 1 values"));
  EXPECT_FALSE(fresh.isPlaying());
}

TEST_F(AnimationTest, UnscaledAnimationsMoveWhileGameTimeStands) {
  auto& paused = SceneObject::Create("Paused");
  auto& scaled = paused.AddComponent<Animation>();
  animation.unscaledTime = true;
  animation.AddClip(Slide("slide", 1), "slide");
  scaled.AddClip(Slide("slide", 1), "slide");
  animation.Play("slide");
  scaled.Play("slide");
  // With the scale at 0 the 0.5 s step moves only the unscaled animation, to x = 5. The scale is
  // set through a static call, so it is put back right after the step.
  Time::setTimeScale(0);
  app.Step(0.5);
  Time::setTimeScale(1);
  EXPECT_FLOAT_EQ(X(), 5);
  EXPECT_FLOAT_EQ(paused.transform().localPosition().x, 0);
}

TEST_F(AnimationTest, SampleShowsTheStateTimeWithoutMovingOn) {
  animation.AddClip(Slide("slide", 1), "slide");
  animation.Play("slide");
  // Sample poses the object from the state's time alone: 0.4 of a 1 s clip gives x = 4, and the
  // time stays at 0.4.
  animation["slide"]->setNormalizedTime(0.4);
  animation.Sample();
  EXPECT_FLOAT_EQ(X(), 4);
  EXPECT_DOUBLE_EQ(animation["slide"]->time, 0.4);
  animation.Stop();
  EXPECT_FLOAT_EQ(X(), 4) << "stopping leaves the pose";
  animation.Sample();
  EXPECT_FLOAT_EQ(X(), 4) << "stopped states are not sampled";
}

}  // namespace
