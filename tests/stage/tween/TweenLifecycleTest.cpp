// How tweens end: completion, kills, destroyed targets, faults, and reuse of their slots.
#include <gtest/gtest.h>

#include <stdexcept>

#include "TweenFixture.h"
#include "stage/core/Destroy.h"
#include "stage/log/Log.h"
#include "tests/support/LogCapture.h"

using namespace Stage;
using Stage::Testing::TweenFixture;

namespace {

struct TweenEnding : TweenFixture {
  // The tween moves x from 0 to 1 and records its three callbacks, so a test can read from events
  // which endings ran and in what order.
  Tween Watched(float duration = 1) {
    return Tweens::LocalPosition(transform, {1, 0, 0}, duration)
        .OnStart(Record("start"))
        .OnComplete(Record("complete"))
        .OnKill(Record("kill"));
  }
};

// The run goes on for 0.5 s after the end, so a callback that fired twice would show up in events.
TEST_F(TweenEnding, NaturalEndRunsCompleteThenKill) {
  Watched(0.5f);
  app.RunFor(1);
  EXPECT_EQ(events, (std::vector<std::string>{"start", "complete", "kill"}));
}

TEST_F(TweenEnding, KillWithoutCompletionSkipsTheCompletionCallback) {
  Tween tween = Watched();
  app.RunFor(0.5);
  const float reached = X();
  // A plain kill leaves the value where it is; the run after it would expose a tween that went on
  // writing.
  tween.Kill();
  app.RunFor(1);
  EXPECT_EQ(events, (std::vector<std::string>{"start", "kill"}));
  EXPECT_FLOAT_EQ(X(), reached);
  EXPECT_FALSE(tween.IsActive());
}

TEST_F(TweenEnding, KillWithCompletionJumpsToTheEndAndRunsCompleteThenKill) {
  Tween tween = Watched();
  app.RunFor(0.25);
  // The jump to the end and both callbacks happen within this call, before another frame runs.
  tween.Kill(true);
  EXPECT_EQ(events, (std::vector<std::string>{"start", "complete", "kill"}));
  EXPECT_FLOAT_EQ(X(), 1);
  EXPECT_FALSE(tween.IsActive());
}

// The 5 s delay has not passed, yet the start callback still runs first, so listeners see start
// before complete here as well.
TEST_F(TweenEnding, CompletingBeforeItStartedStillReachesTheEnd) {
  Tween tween = Watched().SetDelay(5);
  tween.Complete();
  EXPECT_EQ(events, (std::vector<std::string>{"start", "complete", "kill"}));
  EXPECT_FLOAT_EQ(X(), 1);
}

TEST_F(TweenEnding, CompletingAForeverLoopEndsItsCurrentLoop) {
  Tween tween = Watched(0.5f).SetLoops(-1, LoopMode::Yoyo);
  app.RunFor(0.6);  // second loop, coming back
  tween.Kill(true);
  EXPECT_FLOAT_EQ(X(), 0);
  EXPECT_EQ(events.back(), "kill");
}

// The kill comes from inside the tween's own update, and its kill callback at once starts a tween
// on the same position. Reaching -1 shows that the first tween no longer writes. The callbacks
// capture both handles by reference, so these must outlive the run.
TEST_F(TweenEnding, CallbacksMayKillTheirOwnTweenAndStartOthers) {
  Tween second;
  Tween first = Tweens::LocalPosition(transform, {1, 0, 0}, 0.2f);
  first.OnUpdate([&] {
    if (first.Elapsed() > 0.1f) first.Kill();
  });
  first.OnKill([&] { second = Tweens::LocalPosition(transform, {-1, 0, 0}, 0.2f).OnComplete(Record("second")); });
  app.RunFor(1);
  EXPECT_FALSE(first.IsActive());
  EXPECT_EQ(events, std::vector<std::string>{"second"});
  EXPECT_FLOAT_EQ(X(), -1);
}

TEST_F(TweenEnding, DestroyedTargetEndsQuietly) {
  Watched();
  app.RunFor(0.25);
  // Drops the recorded start, so that an empty list later means neither complete nor kill ran.
  events.clear();
  Destroy(object);
  app.RunFor(2);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(engine.activeCount(), 0u);
}

// The object passed in only ties the tween to a lifetime; the value itself is a local that could
// still be written. It staying at reached shows the tween stopped with its object.
TEST_F(TweenEnding, DestroyedTargetOfAValueTweenEndsItQuietly) {
  float value = 0;
  Tween tween = Tweens::Value(
                    object, [&] { return value; }, [&](float v) { value = v; }, 1.0f, 1)
                    .OnComplete(Record("complete"))
                    .OnKill(Record("kill"));
  app.RunFor(0.5);
  DestroyImmediate(object);
  const float reached = value;
  app.RunFor(1);
  EXPECT_FALSE(tween.IsActive());
  EXPECT_FLOAT_EQ(value, reached);
  EXPECT_TRUE(events.empty());
}

TEST_F(TweenEnding, KillTweensOfEndsOnlyThatTargetsTweens) {
  SceneObject& other = SceneObject::Create("Other");
  Watched();
  Tweens::Scale(transform, 2, 1);
  Tween untouched = Tweens::LocalPosition(other.transform(), {1, 0, 0}, 1);
  EXPECT_TRUE(Tweens::IsTweening(transform));
  // The result is the number of tweens ended: the move and the scale. Passing true completes them,
  // so x lands on 1 and the scale on 2.
  EXPECT_EQ(Tweens::KillTweensOf(transform, true), 2);
  EXPECT_FALSE(Tweens::IsTweening(transform));
  EXPECT_FLOAT_EQ(X(), 1);
  EXPECT_EQ(transform.localScale(), (Vector3{2, 2, 2}));
  EXPECT_TRUE(untouched.IsActive());
}

// The faulty tween gets as far as its start callback and ends at the throw, with neither complete
// nor kill called. The log entry names the target, Tile, as well as the error.
TEST_F(TweenEnding, ThrowingCallbackIsLoggedAndEndsOnlyItsTween) {
  ::Testing::LogCapture log{::Testing::LogCapture::Echo::Quiet};
  SceneObject& other = SceneObject::Create("Other");
  Tween faulty = Watched().OnUpdate([] { throw std::runtime_error("boom"); });
  Tween healthy = Tweens::LocalPosition(other.transform(), {1, 0, 0}, 0.5f).OnComplete(Record("healthy"));
  app.RunFor(1);
  const auto exceptions = log.AtLevel(LogLevel::Exception);
  ASSERT_EQ(exceptions.size(), 1u);
  EXPECT_NE(exceptions[0].text.find("boom"), std::string::npos);
  EXPECT_NE(exceptions[0].text.find("Tile"), std::string::npos);
  EXPECT_FALSE(faulty.IsActive());
  EXPECT_EQ(events, (std::vector<std::string>{"start", "healthy"}));
  EXPECT_FLOAT_EQ(other.transform().localPosition().x, 1);
}

TEST_F(TweenEnding, SetterThrowingMidwayIsLoggedAndEndsOnlyItsTween) {
  ::Testing::LogCapture log{::Testing::LogCapture::Echo::Quiet};
  float value = 0;
  Tween faulty = Tweens::Value(
                     Ref<Object>(object), [&] { return value; },
                     [&](float v) {
                       // With the linear ease the throw comes just after half of the 1 s, well
                       // inside the 0.75 s run, so value keeps the last number accepted. The other
                       // tween must still reach 0.75.
                       if (v > 0.5f) throw std::runtime_error("setter broke");
                       value = v;
                     },
                     1.0f, 1)
                     .SetEase(Ease::Linear)
                     .OnComplete(Record("complete"));
  Tween healthy = Tweens::LocalPosition(transform, {1, 0, 0}, 1).SetEase(Ease::Linear);
  app.RunFor(0.75);
  const auto exceptions = log.AtLevel(LogLevel::Exception);
  ASSERT_EQ(exceptions.size(), 1u);
  EXPECT_NE(exceptions[0].text.find("setter broke"), std::string::npos);
  EXPECT_NE(exceptions[0].text.find("Tile"), std::string::npos);
  EXPECT_FALSE(faulty.IsActive());
  EXPECT_LE(value, 0.5f);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(healthy.IsActive());
  EXPECT_NEAR(X(), 0.75f, 1e-4f);
}

using TweenPool = TweenFixture;

TEST_F(TweenPool, OldHandleCannotTouchTheTweenReusingItsSlot) {
  Tween old = Tweens::LocalPosition(transform, {1, 0, 0}, 0.5f);
  old.Kill();
  // The count covers used and free slots alike, since it stays the same when the next tween takes
  // a free one.
  const std::size_t pooled = engine.pooledCount();
  Tween reused = Tweens::LocalPosition(transform, {2, 0, 0}, 0.5f).OnComplete(Record("complete"));
  EXPECT_EQ(engine.pooledCount(), pooled);  // the ended tween's slot came back
  // These calls on the old handle must do nothing. Had one reached the new tween, the pause, the
  // 10 s delay or the five loops would keep it from completing within 0.5 s.
  old.Pause();
  old.SetDelay(10).SetLoops(5).OnComplete(Record("old"));
  old.Kill();
  EXPECT_FALSE(old.IsActive());
  EXPECT_TRUE(reused.IsPlaying());
  EXPECT_FALSE(old == reused);
  app.RunFor(0.5);
  EXPECT_EQ(events, std::vector<std::string>{"complete"});
  EXPECT_FLOAT_EQ(X(), 2);
}

TEST_F(TweenPool, EndedTweensAreReusedWithoutGrowingThePool) {
  Tweens::SetCapacity(8, 2);
  const std::size_t pooled = engine.pooledCount();
  // 8 tweens plus 2 sequences. The 40 tweens made below have to fit into these slots, because each
  // round ends its 8 before the next begins.
  EXPECT_EQ(pooled, 10u);
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < 8; ++i) Tweens::LocalPosition(transform, {1, 0, 0}, 0.1f);
    app.RunFor(0.2);
  }
  EXPECT_EQ(engine.pooledCount(), pooled);
}

// Both limits are passed: 20 moves and 3 scales against 4 tweens, 3 sequences against 1.
// Completions add up to 20 + 3 = 23, with the first move included although its end equals its
// start.
TEST_F(TweenPool, MoreTweensThanTheCapacityStillWork) {
  Tweens::SetCapacity(4, 1);
  std::vector<SceneObject*> objects;
  int completed = 0;
  for (int i = 0; i < 20; ++i) {
    objects.push_back(&SceneObject::Create("Tile" + std::to_string(i)));
    Tweens::LocalPosition(objects.back()->transform(), {float(i), 0, 0}, 0.5f).OnComplete([&] { ++completed; });
  }
  for (int i = 0; i < 3; ++i)
    Tweens::NewSequence().Append(Tweens::Scale(objects[std::size_t(i)]->transform(), 3, 0.2f)).OnComplete([&] {
      ++completed;
    });
  app.RunFor(0.5);
  EXPECT_EQ(completed, 23);
  for (int i = 0; i < 20; ++i) EXPECT_FLOAT_EQ(objects[std::size_t(i)]->transform().localPosition().x, float(i));
  EXPECT_EQ(objects[2]->transform().localScale(), (Vector3{3, 3, 3}));
  EXPECT_EQ(engine.activeCount(), 0u);
}

// The inner app ends with its block while the handle lives on. From then on the handle reads as
// inactive with 0 elapsed, and calls through it, chained ones too, have no effect.
TEST_F(TweenPool, HandlesOutliveTheirApp) {
  Tween orphan;
  {
    App inner;
    SceneObject& tile = SceneObject::Create("Inner");
    orphan = Tweens::LocalPosition(tile.transform(), {1, 0, 0}, 1);
    EXPECT_TRUE(orphan.IsActive());
  }
  EXPECT_FALSE(orphan.IsActive());
  orphan.Kill(true);
  orphan.SetEase(Ease::InQuad).Restart();
  EXPECT_FLOAT_EQ(orphan.Elapsed(), 0);
}

}  // namespace
