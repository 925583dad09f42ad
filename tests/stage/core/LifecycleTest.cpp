/*
 * Steps an app by hand and checks when behaviour callbacks run: waking and enabling as soon as an
 * object is active, Start ahead of the first Update, fixed steps ahead of Update, and deferred
 * destruction at the end of a frame. Recorders write lines such as "A.Update" into the fixture's
 * journal, and tests clear it to look at one phase alone. ElementsAre compares the whole journal,
 * so a missing, extra or misplaced callback fails.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "Recorder.h"
#include "stage/core/Destroy.h"
#include "stage/core/Transform.h"
#include "stage/time/App.h"
#include "stage/time/Time.h"

using namespace Stage;
using StageTest::Journal;
using StageTest::Recorder;
using ::testing::ElementsAre;

namespace {

// Destroys another object in the middle of the update pass. The handle turns false once the victim
// is gone, so later updates do nothing.
struct Killer : Behaviour {
  static constexpr const char* kTypeName = "Test.Killer";
  Ref<SceneObject> victim;
  void Update() override {
    if (victim) DestroyImmediate(*victim);
  }
};

// Throws on every update, so each frame has an exception to get past.
struct Thrower : Behaviour {
  static constexpr const char* kTypeName = "Test.Thrower";
  void Update() override { throw std::runtime_error("boom"); }
};

struct LifecycleTest : ::testing::Test {
  Journal journal;  // outlives the app, whose teardown still journals
  App app{AppOptions{.fixedDeltaTime = 0.05}};
};

TEST_F(LifecycleTest, FirstFrameRunsStartBeforeUpdateAndFixedStepsFirst) {
  auto& a = SceneObject::Create("A");
  StageTest::AddRecorder(a, journal);
  EXPECT_THAT(journal.lines, ElementsAre("A.Awake", "A.OnEnable"));
  journal.Clear();

  // The fixed step of this frame comes before Start, and a behaviour that has not started gets no
  // FixedUpdate, so none is journalled.
  app.Step(0.05);  // exactly one fixed step
  EXPECT_THAT(journal.lines, ElementsAre("A.Start", "A.Update", "A.LateUpdate"));
  journal.Clear();
  // Start has run: from now on fixed steps reach it, before Update.
  app.Step(0.05);
  EXPECT_THAT(journal.lines, ElementsAre("A.FixedUpdate", "A.Update", "A.LateUpdate"));
}

TEST_F(LifecycleTest, LongFrameRunsSeveralFixedStepsShortFrameNone) {
  auto& a = SceneObject::Create("A");
  auto& r = StageTest::AddRecorder(a, journal);
  // This short frame gets Start out of the way, so the fixed steps of the next one reach the
  // recorder. Its 0.01 s is carried over into that frame.
  app.Step(0.01);
  journal.Clear();
  app.Step(0.16);  // 0.17 accumulated: three steps of 0.05
  EXPECT_EQ(std::count(journal.lines.begin(), journal.lines.end(), "A.FixedUpdate"), 3);
  journal.Clear();
  app.Step(0.01);  // 0.03 left over: none
  EXPECT_EQ(std::count(journal.lines.begin(), journal.lines.end(), "A.FixedUpdate"), 0);
  EXPECT_EQ(r.updates, 3);
}

TEST_F(LifecycleTest, InactiveObjectAwakesOnlyWhenActivated) {
  auto& parent = SceneObject::Create("P");
  parent.SetActive(false);
  auto& child = SceneObject::Create("C", parent.transform());
  // Awake waits until the object is active in the hierarchy, so the journal can be set after
  // AddComponent without losing a line.
  auto& r = child.AddComponent<Recorder>();
  r.journal = &journal;
  app.Step(0.02);
  EXPECT_TRUE(journal.lines.empty());
  EXPECT_TRUE(child.activeSelf());
  EXPECT_FALSE(child.activeInHierarchy());

  parent.SetActive(true);
  EXPECT_THAT(journal.lines, ElementsAre("C.Awake", "C.OnEnable"));
  parent.SetActive(false);
  EXPECT_THAT(journal.lines, ElementsAre("C.Awake", "C.OnEnable", "C.OnDisable"));
}

TEST_F(LifecycleTest, DisabledBehaviourStartsOnlyOnceEnabled) {
  auto& a = SceneObject::Create("A");
  auto& r = StageTest::AddRecorder(a, journal);
  // Awake and OnEnable already ran when the recorder was added. Start is still pending because no
  // frame has passed, and it stays so while the behaviour is disabled.
  r.setEnabled(false);
  app.Step(0.02);
  EXPECT_THAT(journal.lines, ElementsAre("A.Awake", "A.OnEnable", "A.OnDisable"));
  journal.Clear();
  r.setEnabled(true);
  app.Step(0.02);
  EXPECT_THAT(journal.lines, ElementsAre("A.OnEnable", "A.Start", "A.Update", "A.LateUpdate"));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
  auto& a = SceneObject::Create("A");
  auto& r = StageTest::AddRecorder(a, journal);
  Ref<SceneObject> handle(a);
  Ref<Recorder> component(r);
  app.Step(0.02);
  journal.Clear();

  // The object is only marked here. It still gets a whole frame of updates before OnDisable and
  // OnDestroy.
  Destroy(a);
  EXPECT_TRUE(handle) << "still there until the frame ends";
  app.Step(0.02);
  EXPECT_THAT(journal.lines, ElementsAre("A.Update", "A.LateUpdate", "A.OnDisable", "A.OnDestroy"));
  EXPECT_FALSE(handle);
  EXPECT_FALSE(component);
  EXPECT_EQ(app.scenes().activeScene().rootCount(), 0);
}

TEST_F(LifecycleTest, DestroyImmediateTearsDownChildrenToo) {
  auto& parent = SceneObject::Create("P");
  auto& child = SceneObject::Create("C", parent.transform());
  StageTest::AddRecorder(child, journal);
  Ref<SceneObject> childHandle(child);
  journal.Clear();
  // The callbacks run inside this call, and no step is needed before the handle turns false.
  DestroyImmediate(parent);
  EXPECT_THAT(journal.lines, ElementsAre("C.OnDisable", "C.OnDestroy"));
  EXPECT_FALSE(childHandle);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesTheObject) {
  auto& a = SceneObject::Create("A");
  auto& r = StageTest::AddRecorder(a, journal);
  journal.Clear();
  // The component has not started yet, but being marked does not stop it from getting Start and
  // one full frame first.
  Destroy(r);
  app.Step(0.02);
  EXPECT_THAT(journal.lines, ElementsAre("A.Start", "A.Update", "A.LateUpdate", "A.OnDisable", "A.OnDestroy"));
  EXPECT_EQ(a.GetComponent<Recorder>(), nullptr);
  EXPECT_TRUE(Ref<SceneObject>(a));
}

TEST_F(LifecycleTest, BehaviourDestroyedDuringUpdateOfAnotherIsNotUpdatedAfterIt) {
  // The test relies on the killer updating before the victim, which is created after it. The
  // victim was live when the frame began, and its pending update must still be skipped.
  auto& killer = SceneObject::Create("K").AddComponent<Killer>();
  auto& victim = SceneObject::Create("V");
  auto& r = StageTest::AddRecorder(victim, journal);
  (void)r;
  killer.victim = Ref<SceneObject>(victim);
  app.Step(0.02);
  EXPECT_EQ(std::count(journal.lines.begin(), journal.lines.end(), "V.Update"), 0);
  EXPECT_EQ(std::count(journal.lines.begin(), journal.lines.end(), "V.OnDestroy"), 1);
}

TEST_F(LifecycleTest, ApplicationPauseReachesLiveBehavioursOnly) {
  auto& a = SceneObject::Create("A");
  StageTest::AddRecorder(a, journal);
  auto& b = SceneObject::Create("B");
  StageTest::AddRecorder(b, journal);
  // This journals B's OnDisable, which the clear below removes so that only pause and resume lines
  // remain.
  b.SetActive(false);
  journal.Clear();
  app.SetApplicationPaused(true);
  app.SetApplicationPaused(false);
  EXPECT_THAT(journal.lines, ElementsAre("A.Pause", "A.Resume"));
}

TEST_F(LifecycleTest, ExceptionInUpdateIsLoggedAndTheFrameGoesOn) {
  // The thrower is created before the recorder, so its exception comes up on the way to A. Two
  // updates in two frames show that A is reached each time.
  SceneObject::Create("T").AddComponent<Thrower>();
  auto& a = SceneObject::Create("A");
  auto& r = StageTest::AddRecorder(a, journal);
  app.Step(0.02);
  app.Step(0.02);
  EXPECT_EQ(r.updates, 2);
}

TEST_F(LifecycleTest, TimeValuesFollowTheManualClock) {
  app.Step(0.1);
  // The scale counts for later frames only: time is 0.1 + 0.5 * 0.1 = 0.15, while unscaled time
  // goes on to 0.2.
  Time::setTimeScale(0.5f);
  app.Step(0.1);
  EXPECT_EQ(Time::frameCount(), 2);
  EXPECT_NEAR(Time::time(), 0.15, 1e-9);
  EXPECT_NEAR(Time::unscaledTime(), 0.2, 1e-9);
  EXPECT_NEAR(Time::deltaTime(), 0.05, 1e-6);
  EXPECT_NEAR(Time::unscaledDeltaTime(), 0.1, 1e-6);
  EXPECT_NEAR(Time::realtimeSinceStartup(), 0.2, 1e-9);
  EXPECT_EQ(Time::targetFrameRate(), 30);
  // One second makes 30 frames, so the count goes from 2 to 32 and unscaled time from 0.2 to 1.2.
  app.RunFor(1.0);  // frames of 1/30 s
  EXPECT_EQ(Time::frameCount(), 32);
  EXPECT_NEAR(Time::unscaledTime(), 1.2, 1e-9);
}

}  // namespace
