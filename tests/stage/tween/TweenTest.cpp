// Single tweens: timing, values, eases, loops and controls.
#include <gtest/gtest.h>

#include "TweenFixture.h"
#include "stage/core/RectTransform.h"
#include "stage/time/Time.h"

using namespace Stage;
using Stage::Testing::TweenFixture;

namespace {

using TweenTiming = TweenFixture;

// The tween takes 15 frames. After 14 it is still short of the end, and the last one must land on
// the end value exactly, with no rounding left over.
TEST_F(TweenTiming, LastsItsDurationAndEndsExactlyOnTheEndValue) {
  Tween tween = Tweens::LocalPosition(transform, {4, 2, 0}, 0.5f).OnComplete(Record("complete"));
  app.RunFor(0.5 - kFrame);
  EXPECT_TRUE(tween.IsActive());
  EXPECT_LT(X(), 4);
  app.Step(kFrame);
  EXPECT_FALSE(tween.IsActive());
  EXPECT_EQ(transform.localPosition(), (Vector3{4, 2, 0}));
  EXPECT_EQ(events, std::vector<std::string>{"complete"});
}

TEST_F(TweenTiming, SpeedBasedLastsDistanceOverSpeed) {
  // Distance 10 at 5 units per second.
  Tween tween = Tweens::LocalPosition(transform, {6, 8, 0}, 5).SetSpeedBased().SetEase(Ease::Linear);
  app.RunFor(1.0);
  // The 5 given as duration is read as a speed, so the length becomes 10 / 5 = 2 s. At 1 s, y is
  // halfway to 8.
  EXPECT_FLOAT_EQ(tween.Duration(), 2.0f);
  EXPECT_NEAR(transform.localPosition().y, 4.0f, 1e-4f);
  app.RunFor(1.0 - kFrame);
  EXPECT_TRUE(tween.IsActive());
  app.Step(kFrame);
  EXPECT_FALSE(tween.IsActive());
  EXPECT_EQ(transform.localPosition(), (Vector3{6, 8, 0}));
}

TEST_F(TweenTiming, SpeedBasedMeasuresFromWhereItStartsAfterItsDelay) {
  Tween tween = Tweens::LocalPosition(transform, {10, 0, 0}, 5).SetSpeedBased().SetDelay(0.5f);
  app.RunFor(0.25);
  transform.setLocalPosition({5, 0, 0});  // moved during the delay: 5 units left, 1 s
  // The rest of the delay plus all but one frame of the tween. A distance measured at creation
  // would be 10 units and give 2 s, and the tween would outlast the next step.
  app.RunFor(0.25 + 1.0 - kFrame);
  EXPECT_TRUE(tween.IsActive());
  EXPECT_FLOAT_EQ(tween.Duration(), 1.0f);
  app.Step(kFrame);
  EXPECT_FALSE(tween.IsActive());
  EXPECT_FLOAT_EQ(X(), 10);
}

TEST_F(TweenTiming, DelayHoldsTheStartAndItsCallback) {
  transform.setLocalPosition({1, 0, 0});
  Tween tween = Tweens::LocalPosition(transform, {3, 0, 0}, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear);
  tween.OnStart(Record("start"));
  app.RunFor(0.5 - kFrame);
  EXPECT_TRUE(events.empty());
  EXPECT_FLOAT_EQ(X(), 1);
  transform.setLocalPosition({2, 0, 0});  // the start value is read when it starts
  // Brings the time to 0.75 s, which is 0.25 s into the tween: halfway from the new start 2 to 3,
  // so 2.5.
  app.RunFor(0.25 + kFrame);
  EXPECT_EQ(events, std::vector<std::string>{"start"});
  EXPECT_NEAR(X(), 2.5f, 1e-4f);
  app.RunFor(0.25);
  EXPECT_FALSE(tween.IsActive());
  EXPECT_FLOAT_EQ(X(), 3);
}

// At half time OutQuad gives 1 - 0.5^2 = 0.75, where InQuad gives 0.25, so the two results tell
// the default apart from its mirror image.
TEST_F(TweenTiming, DefaultEaseIsOutQuadAndEasesApplyToTheValue) {
  Tweens::LocalPosition(transform, {1, 0, 0}, 1);
  SceneObject& other = SceneObject::Create("Other");
  Tweens::LocalPosition(other.transform(), {1, 0, 0}, 1).SetEase(Ease::InQuad);
  app.RunFor(0.5);
  EXPECT_NEAR(X(), 0.75f, 1e-4f);
  EXPECT_NEAR(other.transform().localPosition().x, 0.25f, 1e-4f);
}

// TweenFixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class TweenEases : public TweenFixture, public ::testing::WithParamInterface<Ease> {};

TEST_P(TweenEases, ValueFollowsTheCurveAndTheCurveCanChangeMidway) {
  const Ease ease = GetParam();
  // Linear from 0 to 1 in 1 s at 15 frames; then the other curve of the pair for 10 frames.
  Tween tween = Tweens::LocalPosition(transform, {1, 0, 0}, 1).SetEase(Ease::Linear);
  app.RunFrames(15);
  EXPECT_NEAR(X(), 0.5f, 1e-4f);
  tween.SetEase(ease);
  app.RunFrames(10);
  // A new ease keeps the elapsed time. After 25 of 30 frames the value lies on the new curve at
  // 25/30, as if that curve had been used from the start, and does not continue from the 0.5
  // reached before.
  EXPECT_NEAR(X(), EaseValue(ease, 25.0f / 30), 1e-4f) << EaseName(ease);
}

// One ease from each curve family, with in, out and in-out forms mixed. Linear is left out because
// the test begins with it.
INSTANTIATE_TEST_SUITE_P(Curves, TweenEases,
                         ::testing::Values(Ease::InQuad, Ease::OutCubic, Ease::InOutQuart, Ease::OutQuint, Ease::InSine,
                                           Ease::InOutExpo, Ease::OutCirc, Ease::InBack, Ease::OutElastic,
                                           Ease::InOutBounce),
                         [](const ::testing::TestParamInfo<Ease>& p) { return std::string(EaseName(p.param)); });

// OutBack is already at about 1.088 at half time, so the highest value seen must pass 1.05 before
// the tween settles on 1.
TEST_F(TweenTiming, OvershootingEasesPassTheEndValueAndReturnToIt) {
  Tween tween = Tweens::LocalPosition(transform, {1, 0, 0}, 1).SetEase(Ease::OutBack);
  float highest = 0;
  tween.OnUpdate([&] { highest = std::max(highest, X()); });
  app.RunFor(1);
  EXPECT_GT(highest, 1.05f);
  EXPECT_FLOAT_EQ(X(), 1);
}

struct LoopCase {
  const char* name;
  // -1 loops without end.
  int loops;
  LoopMode mode;
  double at;       // seconds after the start
  float expected;  // x at that time, linear from 0 to 1 in 0.5 s
};

class TweenLoops : public TweenFixture, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoops, ValueFollowsTheLoopMode) {
  const LoopCase& c = GetParam();
  Tween tween = Tweens::LocalPosition(transform, {1, 0, 0}, 0.5f).SetEase(Ease::Linear).SetLoops(c.loops, c.mode);
  app.RunFor(c.at);
  EXPECT_NEAR(X(), c.expected, 1e-4f);
}

// At 0.6 s the second loop is 0.1 s old, a fifth of its length: 0.2 with Restart, 0.8 with Yoyo.
// The cases at 2.0 s lie after the last loop and check the resting value, which for Yoyo is the
// start after an even count and the end after an odd one. At 10.1 s twenty loops are done and the
// next runs forwards, so 0.2.
INSTANTIATE_TEST_SUITE_P(Modes, TweenLoops,
                         ::testing::Values(LoopCase{"RestartSecondLoop", 3, LoopMode::Restart, 0.6, 0.2f},
                                           LoopCase{"RestartEndsAtEnd", 3, LoopMode::Restart, 2.0, 1.0f},
                                           LoopCase{"YoyoComingBack", 2, LoopMode::Yoyo, 0.6, 0.8f},
                                           LoopCase{"YoyoEvenEndsAtStart", 2, LoopMode::Yoyo, 2.0, 0.0f},
                                           LoopCase{"YoyoOddEndsAtEnd", 3, LoopMode::Yoyo, 2.0, 1.0f},
                                           LoopCase{"ForeverYoyoThirdLoop", -1, LoopMode::Yoyo, 10.1, 0.2f}),
                         [](const ::testing::TestParamInfo<LoopCase>& p) { return std::string(p.param.name); });

// One frame before 1.5 s two loops are done and the third is still running. Completion belongs to
// the tween as a whole, so nothing has been recorded at the two loop ends passed so far.
TEST_F(TweenTiming, LoopsCompleteOnceAfterTheLastLoop) {
  Tween tween = Tweens::LocalPosition(transform, {1, 0, 0}, 0.5f).SetLoops(3).OnComplete(Record("complete"));
  app.RunFor(1.5 - kFrame);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(tween.CompletedLoops(), 2);
  app.RunFor(1);
  EXPECT_EQ(events, std::vector<std::string>{"complete"});
}

TEST_F(TweenTiming, ForeverLoopsNeverComplete) {
  Tween tween = Tweens::LocalPosition(transform, {1, 0, 0}, 0.5f).SetLoops(-1).OnComplete(Record("complete"));
  // Forty loop lengths, and neither an end nor a completion callback.
  app.RunFor(20);
  EXPECT_TRUE(tween.IsActive());
  EXPECT_TRUE(events.empty());
}

TEST_F(TweenTiming, PauseHoldsValueAndTimeUntilPlay) {
  Tween tween = Tweens::LocalPosition(transform, {1, 0, 0}, 0.5f).SetEase(Ease::Linear);
  app.RunFor(0.25);
  tween.Pause();
  const float held = X();
  app.RunFor(1);
  EXPECT_FLOAT_EQ(X(), held);
  EXPECT_TRUE(tween.IsActive());
  EXPECT_FALSE(tween.IsPlaying());
  tween.Play();
  EXPECT_TRUE(tween.IsPlaying());
  // Half of the 0.5 s was played before the pause. The tween must end exactly 0.25 s of playing
  // time later, so the second spent paused does not count.
  app.RunFor(0.25 - kFrame);
  EXPECT_TRUE(tween.IsActive());
  app.Step(kFrame);
  EXPECT_FALSE(tween.IsActive());
}

// A quarter second of delay is left at the pause. If the delay ran on, the start would be recorded
// during the paused second.
TEST_F(TweenTiming, PauseDuringTheDelayHoldsTheDelay) {
  Tween tween = Tweens::LocalPosition(transform, {1, 0, 0}, 0.5f).SetDelay(0.5f).OnStart(Record("start"));
  app.RunFor(0.25);
  tween.Pause();
  app.RunFor(1);
  EXPECT_TRUE(events.empty());
  tween.Play();
  // The extra frame carries the time past the end of the delay, so the start callback has surely
  // run.
  app.RunFor(0.25 + kFrame);
  EXPECT_EQ(events, std::vector<std::string>{"start"});
}

// Restart puts the value back at once, without waiting for a frame, and the delay has to pass
// again. The start callback therefore fires a second time, but not before 0.25 s, and the tween
// ends 0.25 + 0.5 s after the restart.
TEST_F(TweenTiming, RestartGoesBackToTheStartValueAndDelay) {
  Tween tween = Tweens::LocalPosition(transform, {1, 0, 0}, 0.5f).SetDelay(0.25f).OnStart(Record("start"));
  app.RunFor(0.5);
  tween.Restart();
  EXPECT_FLOAT_EQ(X(), 0);
  app.RunFor(0.25 - kFrame);
  EXPECT_EQ(events.size(), 1u);
  app.RunFor(0.5 + kFrame);
  EXPECT_EQ(events.size(), 2u);
  EXPECT_FLOAT_EQ(X(), 1);
  EXPECT_FALSE(tween.IsActive());
}

// With a time scale of 0 the scaled tween stays at its start and remains active, while the
// unscaled one runs its full 0.5 s and ends.
TEST_F(TweenTiming, UnscaledTweensRunWhileTimeIsStopped) {
  SceneObject& other = SceneObject::Create("Other");
  Tween scaled = Tweens::LocalPosition(transform, {1, 0, 0}, 0.5f);
  Tween unscaled = Tweens::LocalPosition(other.transform(), {1, 0, 0}, 0.5f).SetUnscaledTime();
  Time::setTimeScale(0);
  app.RunFor(1);
  EXPECT_FLOAT_EQ(X(), 0);
  EXPECT_TRUE(scaled.IsActive());
  EXPECT_FALSE(unscaled.IsActive());
  EXPECT_FLOAT_EQ(other.transform().localPosition().x, 1);
}

using TweenValues = TweenFixture;

// Halfway through a linear tween of each transform property: the value halfway, and no other
// property of the transform touched.
struct PropertyCase {
  const char* name;
  // Plain function pointers: the lambdas in the table cannot capture anything, so they get the
  // object under test as their argument.
  Tween (*start)(Transform& transform);
  bool (*halfway)(const Transform& transform);
};

class TweenProperties : public TweenFixture, public ::testing::WithParamInterface<PropertyCase> {};

// The cases share a RectTransform because AnchoredPosition needs one; the others use it through
// its Transform base. Start functions return the tween unfinished, so the linear ease can be set
// here for all of them.
TEST_P(TweenProperties, HalfwayValueGoesToItsPropertyOnly) {
  const PropertyCase& c = GetParam();
  auto& rect = SceneObject::Create("Panel").AddComponent<RectTransform>();
  // Fixes the start of the Scale case: from 1 to 3, halfway is 2.
  rect.setLocalScale({1, 1, 1});
  c.start(rect).SetEase(Ease::Linear);
  app.RunFor(0.5);
  EXPECT_TRUE(c.halfway(rect));
}

// Absolute tolerance for single floats, where Approximately is used for vectors and rotations.
bool Near(float a, float b) { return std::abs(a - b) < 1e-3f; }

INSTANTIATE_TEST_SUITE_P(
    Properties, TweenProperties,
    ::testing::Values(
        PropertyCase{"Position",
                     [](Transform& target) {
                       return Tweens::Position(target, {4, 2, 0}, 1);
                     },
                     [](const Transform& target) {
                       // The panel has no parent, so its world position and its local position are
                       // the same.
                       return Approximately(target.localPosition(), {2, 1, 0});
                     }},
        PropertyCase{"LocalPosition",
                     [](Transform& target) {
                       return Tweens::LocalPosition(target, {4, 2, 0}, 1);
                     },
                     [](const Transform& target) {
                       // The second condition checks that a move leaves the scale alone; the Scale
                       // case checks the reverse.
                       return Approximately(target.localPosition(), {2, 1, 0}) && target.localScale() == Vector3::one();
                     }},
        PropertyCase{"AnchoredPosition",
                     [](Transform& target) {
                       return Tweens::AnchoredPosition(*target.asRect(), {4, 2}, 1);
                     },
                     [](const Transform& target) {
                       return Near(target.asRect()->anchoredPosition().x, 2) &&
                              Near(target.asRect()->anchoredPosition().y, 1);
                     }},
        PropertyCase{"Scale", [](Transform& target) { return Tweens::Scale(target, 3, 1); },
                     [](const Transform& target) {
                       return Approximately(target.localScale(), {2, 2, 2}) && target.localPosition() == Vector3{};
                     }},
        PropertyCase{
            "Rotation", [](Transform& target) { return Tweens::Rotation(target, Quaternion::Euler(0, 0, 90), 1); },
            [](const Transform& target) { return Approximately(target.rotation(), Quaternion::Euler(0, 0, 45)); }},
        PropertyCase{
            "LocalRotation",
            [](Transform& target) { return Tweens::LocalRotation(target, Quaternion::Euler(0, 90, 0), 1); },
            [](const Transform& target) { return Approximately(target.localRotation(), Quaternion::Euler(0, 45, 0)); }},
        PropertyCase{
            "EulerAngles",
            [](Transform& target) {
              // More than half a turn on purpose. Euler angles are tweened as numbers, so halfway
              // is 135; the short arc to the same rotation would pass through -45 instead.
              return Tweens::EulerAngles(target, {0, 0, 270}, 1);
            },
            [](const Transform& target) { return Approximately(target.rotation(), Quaternion::Euler(0, 0, 135)); }},
        PropertyCase{"LocalEulerAngles",
                     [](Transform& target) {
                       return Tweens::LocalEulerAngles(target, {60, 0, 0}, 1);
                     },
                     [](const Transform& target) {
                       return Approximately(target.localRotation(), Quaternion::Euler(30, 0, 0)) &&
                              target.localPosition() == Vector3{};
                     }}),
    [](const ::testing::TestParamInfo<PropertyCase>& p) { return std::string(p.param.name); });

// The end is {2, 0, 0} + {3, 1, 0} = {5, 1, 0}, not the vector passed in.
TEST_F(TweenValues, RelativeEndIsAnOffsetFromTheStart) {
  transform.setLocalPosition({2, 0, 0});
  Tweens::LocalPosition(transform, {3, 1, 0}, 0.5f).SetRelative();
  app.RunFor(0.5);
  EXPECT_EQ(transform.localPosition(), (Vector3{5, 1, 0}));
}

// From swaps the roles: the 0.5 passed in becomes the start and the current scale 2 the end. The
// tween lasts 15 frames, so after one of them the scale is 0.5 + 1.5 / 15 = 0.6.
TEST_F(TweenValues, FromPlaysFromTheGivenValueToTheCurrentOne) {
  transform.setLocalScale({2, 2, 2});
  Tweens::Scale(transform, 0.5f, 0.5f).From().SetEase(Ease::Linear);
  app.Step(kFrame);
  EXPECT_NEAR(transform.localScale().x, 0.5f + 1.5f * (1.0f / 15), 1e-4f);
  app.RunFor(0.5);
  EXPECT_EQ(transform.localScale(), (Vector3{2, 2, 2}));
}

TEST_F(TweenValues, StartAtOverridesTheCurrentValue) {
  transform.setLocalPosition({9, 0, 0});
  Tweens::LocalPosition(transform, {1, 0, 0}, 1).StartAt(Vector3{-1, 0, 0}).SetEase(Ease::Linear);
  app.RunFor(0.5);
  // Halfway between -1 and 1. Starting from the current 9 would give 5.
  EXPECT_NEAR(X(), 0, 1e-4f);
}

TEST_F(TweenValues, WorldPositionTweenMovesAChildToAWorldPoint) {
  SceneObject& parent = SceneObject::Create("Parent");
  parent.transform().setLocalPosition({10, 0, 0});
  parent.transform().setLocalScale({2, 2, 2});
  transform.SetParent(&parent.transform(), false);
  Tweens::Position(transform, {14, 2, 0}, 0.5f);
  app.RunFor(0.5);
  EXPECT_TRUE(Approximately(transform.position(), {14, 2, 0}));
  // The world point is turned into the parent's space: (14 - 10) / 2 = 2 and 2 / 2 = 1.
  EXPECT_TRUE(Approximately(transform.localPosition(), {2, 1, 0}));
}

// The start is negative, so halfway is -20 + 100 / 2 = 30 in x and 50 / 2 = 25 in y. The end is
// compared exactly.
TEST_F(TweenValues, AnchoredPositionOfARectTransform) {
  auto& rect = SceneObject::Create("Panel").AddComponent<RectTransform>();
  rect.setAnchoredPosition({-20, 0});
  Tween tween = Tweens::AnchoredPosition(rect, {80, 50}, 0.5f).SetEase(Ease::Linear);
  app.RunFor(0.25);
  EXPECT_NEAR(rect.anchoredPosition().x, 30, 1e-3f);
  EXPECT_NEAR(rect.anchoredPosition().y, 25, 1e-3f);
  app.RunFor(0.25);
  EXPECT_EQ(rect.anchoredPosition(), (Vector2{80, 50}));
  EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenValues, QuaternionRotationTakesTheShortArc) {
  Tweens::LocalRotation(transform, Quaternion::Euler(0, 0, 90), 1).SetEase(Ease::Linear);
  app.RunFor(0.5);
  EXPECT_TRUE(Approximately(transform.localRotation(), Quaternion::Euler(0, 0, 45)));
  app.RunFor(0.5);
  EXPECT_TRUE(Approximately(transform.localRotation(), Quaternion::Euler(0, 0, 90)));
}

// A full circle ends on the rotation it started from, so a tween between two rotations would not
// move at all. Tweening the angle as a number passes 180 halfway.
TEST_F(TweenValues, EulerRotationCanTurnFullCircles) {
  Tween spin = Tweens::LocalEulerAngles(transform, {0, 0, 360}, 1).SetRelative().SetEase(Ease::Linear);
  app.RunFor(0.5);
  EXPECT_TRUE(Approximately(transform.localRotation(), Quaternion::Euler(0, 0, 180)));
  app.RunFor(0.5);
  EXPECT_FALSE(spin.IsActive());
  EXPECT_TRUE(Approximately(transform.localRotation(), Quaternion::identity()));
}

TEST_F(TweenValues, SpeedBasedRotationUsesDegreesPerSecond) {
  Tween turn = Tweens::Rotation(transform, Quaternion::Euler(0, 90, 0), 180).SetSpeedBased();
  // The length of a speed-based tween is measured when it starts, so one frame runs before it is
  // read: 90 degrees at 180 per second is 0.5 s.
  app.Step(kFrame);
  EXPECT_NEAR(turn.Duration(), 0.5f, 1e-3f);
}

// With nullptr as target no object ends these tweens early. Getters and setters capture locals by
// reference, so the tweens must finish within this test, which the 0.5 s run sees to.
TEST_F(TweenValues, GetterSetterValuesOfEachType) {
  float number = 1;
  Vector2 v2{0, 0};
  Color color{1, 1, 1, 1};
  Tweens::Value(
      nullptr, [&] { return number; }, [&](float v) { number = v; }, 3.0f, 0.5f);
  Tweens::Value(
      nullptr, [&] { return v2; }, [&](Vector2 v) { v2 = v; }, Vector2{2, -2}, 0.5f);
  Tweens::Tint(
      nullptr, [&] { return color; }, [&](Color c) { color = c; }, Color{0, 0.5f, 1, 1}, 0.5f);
  app.RunFor(0.5);
  EXPECT_FLOAT_EQ(number, 3);
  EXPECT_EQ(v2, (Vector2{2, -2}));
  EXPECT_EQ(color, (Color{0, 0.5f, 1, 1}));
}

TEST_F(TweenValues, FadeChangesOnlyTheAlpha) {
  Color color{0.2f, 0.4f, 0.6f, 1};
  Tweens::Fade(
      nullptr, [&] { return color; }, [&](Color c) { color = c; }, 0, 0.5f)
      .SetEase(Ease::Linear);
  app.RunFor(0.25);
  EXPECT_NEAR(color.a, 0.5f, 1e-4f);
  // Red is compared exactly: the colour channels must come through unchanged, not merely close.
  EXPECT_EQ(color.r, 0.2f);
  app.RunFor(0.25);
  EXPECT_EQ(color, (Color{0.2f, 0.4f, 0.6f, 0}));
}

TEST_F(TweenValues, NumberFromToWithoutTarget) {
  std::vector<float> seen;
  Tweens::Number(10, 20, 0.1f, [&](float v) { seen.push_back(v); }).SetEase(Ease::Linear);
  app.RunFor(0.1);
  // 0.1 s is three frames and the setter runs once in each. The start value 10 is not reported;
  // the first call already carries a third of the way, 13.33, and the last the end value.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NEAR(seen[0], 10 + 10.0f / 3, 1e-3f);
  EXPECT_FLOAT_EQ(seen.back(), 20);
}

}  // namespace
