// The time to the next thing a tween does, for a clock that jumps from event to event.
#include <gtest/gtest.h>

#include "TweenFixture.h"

using namespace Stage;
using Stage::Testing::TweenFixture;

namespace {

using NextTweenEvent = TweenFixture;

// Zero means "step now": the speed-based tween has to start before its length can be measured.
// Step(0) starts it without moving time.
TEST_F(NextTweenEvent, NoneWithoutTweensAndZeroBeforeTheFirstFrame) {
  EXPECT_FALSE(engine.NextEventIn().has_value());
  Tweens::LocalPosition(transform, {6, 8, 0}, 5).SetSpeedBased().SetEase(Ease::Linear);
  EXPECT_EQ(engine.NextEventIn(), 0.0);  // its length is known once it starts
  app.Step(0);
  ASSERT_TRUE(engine.NextEventIn().has_value());
  EXPECT_NEAR(*engine.NextEventIn(), 2.0, 1e-6);  // distance 10 at 5 per second
}

// A step of exactly the returned time must land on the event, with no sliver of time left over.
// The first step uses up the delay, the second the whole duration, and then nothing is left to
// wait for.
TEST_F(NextTweenEvent, SteppingByItEndsTheTweenOnTheSpot) {
  Tween tween = Tweens::LocalPosition(transform, {4, 2, 0}, 0.3f).SetDelay(0.2f).OnComplete(Record("complete"));
  EXPECT_NEAR(*engine.NextEventIn(), 0.2, 1e-6);  // the delay first
  app.Step(*engine.NextEventIn());
  EXPECT_TRUE(tween.IsActive());
  EXPECT_NEAR(*engine.NextEventIn(), 0.3, 1e-6);
  app.Step(*engine.NextEventIn());
  EXPECT_FALSE(tween.IsActive());
  EXPECT_EQ(transform.localPosition(), (Vector3{4, 2, 0}));
  EXPECT_EQ(events, std::vector<std::string>{"complete"});
  EXPECT_FALSE(engine.NextEventIn().has_value());
}

// A paused tween has no event until someone plays it, and an endless one has no end. Neither may
// give the clock a time to jump to, even though both are still active.
TEST_F(NextTweenEvent, PausedAndEndlessTweensAreNotWaitedFor) {
  Tween paused = Tweens::LocalPosition(transform, {1, 0, 0}, 0.5f);
  paused.Pause();
  auto& other = SceneObject::Create("Other");
  Tweens::LocalPosition(other.transform(), {1, 0, 0}, 0.5f).SetLoops(-1);
  app.Step(0.1);
  EXPECT_FALSE(engine.NextEventIn().has_value());
}

// The callback at 0.2 falls inside the first move. At 0.5 the first move ends and the second
// starts, which makes one stop, not two; the last stop is 0.5 + 0.25 = 0.75.
TEST_F(NextTweenEvent, ASequenceStopsAtEachStartAndEndOnItsTimeline) {
  Sequence sequence = Tweens::NewSequence();
  sequence.Append(Tweens::LocalPosition(transform, {1, 0, 0}, 0.5f));
  sequence.InsertCallback(0.2f, Record("callback"));
  sequence.Append(Tweens::LocalPosition(transform, {2, 0, 0}, 0.25f));
  app.Step(0);
  std::vector<double> stops;
  // The bound of 10 keeps the test from hanging if the engine goes on answering with zero.
  for (int i = 0; i < 10 && engine.NextEventIn(); ++i) {
    stops.push_back(app.time().time + *engine.NextEventIn());
    app.Step(*engine.NextEventIn());
  }
  ASSERT_EQ(stops.size(), 3u);
  EXPECT_NEAR(stops[0], 0.2, 1e-6);
  EXPECT_NEAR(stops[1], 0.5, 1e-6);
  EXPECT_NEAR(stops[2], 0.75, 1e-6);
  EXPECT_EQ(events, std::vector<std::string>{"callback"});
  EXPECT_EQ(transform.localPosition(), (Vector3{2, 0, 0}));
}

}  // namespace
