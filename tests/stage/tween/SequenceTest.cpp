// Sequences: the placement of entries on the timeline, their order, loops and endings.
#include <gtest/gtest.h>

#include <map>

#include "TweenFixture.h"
#include "stage/core/Destroy.h"
#include "stage/time/Time.h"

using namespace Stage;
using Stage::Testing::TweenFixture;

namespace {

struct SequenceTest : TweenFixture {
  std::map<std::string, double> firedAt;  // first time each event fired

  // A tween of its own object with start and complete recorded by name and time.
  Tween Timed(const std::string& name, float duration) {
    // Each timed tween gets an object of its own, so entries that overlap on the timeline do not
    // write to the same position.
    auto& o = SceneObject::Create(name);
    return Tweens::LocalPosition(o.transform(), {1, 0, 0}, duration)
        .OnStart(Mark(name + ".start"))
        .OnComplete(Mark(name + ".end"));
  }
  // The callback holds a pointer to the fixture and must not run after it is gone. Repeated
  // firings all go into events, but try_emplace keeps the first time only.
  std::function<void()> Mark(std::string name) {
    return [this, name = std::move(name)] {
      events.push_back(name);
      firedAt.try_emplace(name, Time::time());
    };
  }
  // Callbacks run on frames, so the expected time is rounded up to one: 0.25 s is 7.5 frames and
  // becomes frame 8, about 0.267 s, and 0 becomes the first frame. A failed ASSERT leaves only
  // this helper, and the test goes on.
  void ExpectFiredAt(const std::string& name, double t) {
    ASSERT_TRUE(firedAt.contains(name)) << name;
    EXPECT_NEAR(firedAt[name], FrameAtOrAfter(t), 1e-6) << name;
  }
};

// Append places an entry at the end, Join beside the entry appended last, Insert at a given time.
// So a runs from 0 to 0.5, b from 0 to 0.25, c from 0.5 to 1.0 and d from 0.25 to 0.75; d ends
// before c and adds no length.
TEST_F(SequenceTest, AppendJoinAndInsertPlaceEntriesInTime) {
  Sequence sequence = Tweens::NewSequence()
                          .Append(Timed("a", 0.5f))
                          .Join(Timed("b", 0.25f))
                          .Append(Timed("c", 0.5f))
                          .Insert(0.25f, Timed("d", 0.5f))
                          .OnComplete(Mark("sequence.end"));
  app.RunFor(2);
  ExpectFiredAt("a.start", 0);
  ExpectFiredAt("b.start", 0);
  ExpectFiredAt("b.end", 0.25);
  ExpectFiredAt("d.start", 0.25);
  ExpectFiredAt("a.end", 0.5);
  ExpectFiredAt("c.start", 0.5);
  ExpectFiredAt("d.end", 0.75);
  ExpectFiredAt("c.end", 1.0);
  ExpectFiredAt("sequence.end", 1.0);
  EXPECT_FALSE(sequence.IsActive());
}

TEST_F(SequenceTest, OneLongFrameStillRunsEntriesInTimelineOrder) {
  Tweens::NewSequence()
      .Append(Timed("a", 0.1f))
      .AppendCallback(Mark("between"))
      .Append(Timed("b", 0.1f))
      .Insert(0, Timed("early", 0.05f));
  // This single step passes the whole 0.2 s timeline. The end of early at 0.05 must still come
  // before that of a at 0.1, and events that share a time keep the order in which they were added.
  app.Step(0.3);
  EXPECT_EQ(events,
            (std::vector<std::string>{"a.start", "early.start", "early.end", "a.end", "between", "b.start", "b.end"}));
}

// PrependInterval shifts what is already placed, so a moves to 0.25 - 0.75, and the appended
// interval brings the length to 1.0. InsertCallback comes after the shift and keeps its absolute
// time, 0.1.
TEST_F(SequenceTest, IntervalsAndCallbacksTakeTheirPlace) {
  Sequence sequence = Tweens::NewSequence()
                          .Append(Timed("a", 0.5f))
                          .PrependInterval(0.25f)
                          .AppendInterval(0.25f)
                          .AppendCallback(Mark("callback"))
                          .InsertCallback(0.1f, Mark("inserted"));
  app.Step(kFrame);
  EXPECT_FLOAT_EQ(sequence.Duration(), 1.0f);
  app.RunFor(2);
  ExpectFiredAt("inserted", 0.1);
  ExpectFiredAt("a.start", 0.25);
  ExpectFiredAt("a.end", 0.75);
  ExpectFiredAt("callback", 1.0);
}

// The relative end of the second entry counts from 1, where the first leaves the value, so it runs
// from 1 to 3. At 0.75 s it is halfway: 1 + 2 * 0.5 = 2.
TEST_F(SequenceTest, EntriesOnOneValueHandOverFromOneToTheNext) {
  Tweens::NewSequence()
      .Append(Tweens::LocalPosition(transform, {1, 0, 0}, 0.5f).SetEase(Ease::Linear))
      .Append(Tweens::LocalPosition(transform, {2, 0, 0}, 0.5f).SetRelative().SetEase(Ease::Linear));
  app.RunFor(0.25);
  EXPECT_NEAR(X(), 0.5f, 1e-4f);
  app.RunFor(0.5);
  EXPECT_NEAR(X(), 2.0f, 1e-4f);  // the second starts from where the first ended
  app.RunFor(0.25);
  EXPECT_FLOAT_EQ(X(), 3);
}

// The delay moves the start of the sequence along with its entries: a starts at 0.5 and ends at
// 0.5 + 0.25.
TEST_F(SequenceTest, DelayWaitsBeforeTheTimeline) {
  Tweens::NewSequence().Append(Timed("a", 0.25f)).SetDelay(0.5f).OnStart(Mark("sequence.start"));
  app.RunFor(1);
  ExpectFiredAt("sequence.start", 0.5);
  ExpectFiredAt("a.start", 0.5);
  ExpectFiredAt("a.end", 0.75);
}

// One loop lasts 0.5 s, so three end at 1.5 s, within the 1.6 s run here. The callback entry fires
// once per loop, OnComplete once for the whole sequence.
TEST_F(SequenceTest, RestartLoopsReplayEntriesFromTheirStartValues) {
  int callbacks = 0;
  Sequence sequence = Tweens::NewSequence()
                          .AppendInterval(0.25f)
                          .Append(Tweens::LocalPosition(transform, {1, 0, 0}, 0.25f).SetEase(Ease::Linear))
                          .AppendCallback([&] { ++callbacks; })
                          .SetLoops(3)
                          .OnComplete(Record("complete"));
  app.RunFor(0.5);
  EXPECT_FLOAT_EQ(X(), 1);
  app.RunFor(0.1);  // second loop, inside the interval: back at the start value
  EXPECT_FLOAT_EQ(X(), 0);
  app.RunFor(1);
  EXPECT_EQ(callbacks, 3);
  EXPECT_EQ(events, std::vector<std::string>{"complete"});
  EXPECT_FLOAT_EQ(X(), 1);
  EXPECT_FALSE(sequence.IsActive());
}

// One pass lasts 1 s. At 1.25 s the timeline is back at 0.75, halfway through the scale from 1 to
// 2, hence 1.5. At 1.75 s it is at 0.25, halfway through the move, with the scale undone.
TEST_F(SequenceTest, YoyoLoopsPlayTheTimelineBackwards) {
  Tweens::NewSequence()
      .Append(Tweens::LocalPosition(transform, {1, 0, 0}, 0.5f).SetEase(Ease::Linear))
      .Append(Tweens::Scale(transform, 2, 0.5f).SetEase(Ease::Linear))
      .SetLoops(2, LoopMode::Yoyo);
  app.RunFor(1.25);  // coming back through the scale
  EXPECT_FLOAT_EQ(X(), 1);
  EXPECT_NEAR(transform.localScale().x, 1.5f, 1e-4f);
  app.RunFor(0.5);  // through the move
  EXPECT_NEAR(X(), 0.5f, 1e-4f);
  EXPECT_NEAR(transform.localScale().x, 1.0f, 1e-4f);
  app.RunFor(0.25);
  EXPECT_FLOAT_EQ(X(), 0);
}

// The inner sequence counts with its full length of 0.5 s: it fills 0.5 to 1.0, and last follows
// from 1.0 to 1.25.
TEST_F(SequenceTest, NestedSequencePlaysAsOneEntry) {
  Sequence inner = Tweens::NewSequence().Append(Timed("a", 0.25f)).Append(Timed("b", 0.25f));
  Tweens::NewSequence().Append(Timed("first", 0.5f)).Append(inner).Append(Timed("last", 0.25f));
  app.RunFor(2);
  ExpectFiredAt("a.start", 0.5);
  ExpectFiredAt("b.start", 0.75);
  ExpectFiredAt("b.end", 1.0);
  ExpectFiredAt("last.end", 1.25);
}

// Besides the entries still to come, the end of the running entry a is dropped too.
TEST_F(SequenceTest, KillWithoutCompletionStopsEverything) {
  Sequence sequence = Tweens::NewSequence()
                          .Append(Timed("a", 0.5f))
                          .AppendCallback(Mark("callback"))
                          .OnComplete(Mark("sequence.end"))
                          .OnKill(Mark("sequence.kill"));
  app.RunFor(0.25);
  sequence.Kill();
  app.RunFor(1);
  EXPECT_EQ(events, (std::vector<std::string>{"a.start", "sequence.kill"}));
}

TEST_F(SequenceTest, KillWithCompletionRunsTheRestOfTheTimelineAtOnce) {
  Sequence sequence = Tweens::NewSequence()
                          .Append(Timed("a", 0.5f))
                          .AppendCallback(Mark("callback"))
                          .Append(Timed("b", 0.5f))
                          .OnComplete(Mark("sequence.end"))
                          .OnKill(Mark("sequence.kill"));
  app.RunFor(0.25);
  // The rest runs inside this call, with no further frame. Even b, which had not begun, reports
  // its start before its end, and the sequence completes before its kill callback.
  sequence.Kill(true);
  EXPECT_EQ(events, (std::vector<std::string>{"a.start", "a.end", "callback", "b.start", "b.end", "sequence.end",
                                              "sequence.kill"}));
}

// One lost target ends the sequence as a whole. Neither the callback entry nor OnComplete nor
// OnKill runs, unlike a plain Kill, which still calls OnKill.
TEST_F(SequenceTest, DestroyedTargetEndsTheWholeSequenceQuietly) {
  Tweens::NewSequence()
      .Append(Tweens::LocalPosition(transform, {1, 0, 0}, 0.5f))
      .AppendCallback(Mark("callback"))
      .OnComplete(Mark("sequence.end"))
      .OnKill(Mark("sequence.kill"));
  app.RunFor(0.25);
  Destroy(object);
  app.RunFor(1);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(engine.activeCount(), 0u);
}

TEST_F(SequenceTest, EntriesCannotBeControlledOnTheirOwnOrReused) {
  Tween entry = Timed("a", 0.5f);
  Sequence sequence = Tweens::NewSequence().Append(entry);
  entry.Kill();                         // the sequence owns it: ignored
  Tweens::NewSequence().Append(entry);  // already placed: ignored
  app.RunFor(0.25);
  EXPECT_TRUE(entry.IsActive());
  EXPECT_TRUE(entry.IsPlaying());
  // The state of an entry follows the sequence that owns it, so pausing the owner also stops the
  // entry from playing.
  sequence.Pause();
  EXPECT_FALSE(entry.IsPlaying());
  sequence.Play();
  app.RunFor(0.25);
  EXPECT_FALSE(entry.IsActive());
  EXPECT_EQ(events, (std::vector<std::string>{"a.start", "a.end"}));
}

// The distance is 5 units (3-4-5 triangle) at 10 units per second, so 0.5 s. The callback can only
// land there if that length is known when it is appended; taking the 10 as seconds would put it
// far beyond the run.
TEST_F(SequenceTest, SpeedBasedEntryGetsItsLengthWhenPlaced) {
  Sequence sequence = Tweens::NewSequence()
                          .Append(Tweens::LocalPosition(transform, {3, 4, 0}, 10).SetSpeedBased())
                          .AppendCallback(Mark("after"));
  app.RunFor(1);
  ExpectFiredAt("after", 0.5);
  EXPECT_FALSE(sequence.IsActive());
}

}  // namespace
