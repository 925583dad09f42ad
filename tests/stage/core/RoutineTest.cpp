/*
 * Checks routines and delayed calls on a behaviour by moving a manual clock and reading what they
 * left behind. Each test gets its own App and a Host on a new object, starts work through that
 * host, then advances time with Step or RunFor. Results come back through the host's counters, a
 * vector that records order, or a Guard that counts destruction. A started routine runs at once up
 * to its first wait and goes on inside later steps, so the number and length of the steps decide
 * every expected value.
 */
#include <gtest/gtest.h>

#include "stage/core/Behaviour.h"
#include "stage/core/Destroy.h"
#include "stage/core/Invoker.h"
#include "stage/core/SceneObject.h"
#include "stage/routine/RoutineScheduler.h"
#include "stage/time/App.h"
#include "stage/time/Time.h"

using namespace Stage;

namespace {

// Counts its own destruction, so a test sees a routine's locals cleaned up.
struct Guard {
  int* destroyed;
  explicit Guard(int* d) : destroyed(d) {}
  Guard(const Guard&) = delete;
  ~Guard() { ++*destroyed; }
};

class Host : public Behaviour {
 public:
  static constexpr const char* kTypeName = "Test.RoutineHost";
  // The strings used by StartRoutine, StopRoutine and Invoke are looked up among these names; a
  // name not listed starts nothing.
  static void Reflect(TypeBuilder<Host>& t) { t.Method("Ping", &Host::Ping).Routine("Countdown", &Host::Countdown); }
  int pings = 0;
  int* pingsOutliving = nullptr;  // readable after the host is gone
  int countdownSteps = 0;
  std::vector<std::int64_t> resumedAtFrame;

  void Ping() {
    ++pings;
    if (pingsOutliving) ++*pingsOutliving;
  }
  // Needs three frames to finish: the first count comes on starting, the second and third on
  // frames one and two, and frame three only passes the last wait and ends the loop.
  Routine Countdown() {
    for (int i = 0; i < 3; ++i) {
      ++countdownSteps;
      co_await NextFrame{};
    }
  }
  Routine WaitThenMark(double seconds) {
    co_await WaitForSeconds{seconds};
    resumedAtFrame.push_back(Time::frameCount());
  }
  Routine Guarded(int* destroyed, bool* finished) {
    // Built when the body first runs, not when Guarded is called. Ending the routine at the wait
    // below destroys its locals, so the count rises although finished stays false.
    Guard guard(destroyed);
    co_await WaitForSeconds{10};
    *finished = true;
  }
};

struct RoutineTest : ::testing::Test {
  App app;  // 30 frames per second
  // Members are built in order, so the App exists before the object is created.
  Host& host = SceneObject::Create("Host").AddComponent<Host>();
  static constexpr double kFrame = 1.0 / 30.0;
};

TEST_F(RoutineTest, WaitResumesOnTheFirstFrameAtOrAfterTheDeadline) {
  host.StartRoutine(host.WaitThenMark(0.25));
  for (int i = 0; i < 10; ++i) app.Step(kFrame);
  // 7 frames make 0.2333 s, 8 make 0.2667 s.
  EXPECT_EQ(host.resumedAtFrame, (std::vector<std::int64_t>{8}));
}

TEST_F(RoutineTest, WaitOnExactFrameBoundaryResumesThere) {
  host.StartRoutine(host.WaitThenMark(0.5));
  // Five steps of 0.1 s reach 0.5 s, so the wait must end on frame 5; rounding in the summed time
  // must not push it to frame 6.
  for (int i = 0; i < 6; ++i) app.Step(0.1);
  EXPECT_EQ(host.resumedAtFrame, (std::vector<std::int64_t>{5}));
}

TEST_F(RoutineTest, RoutineRunsToItsFirstWaitWhenStarted) {
  auto handle = host.StartRoutine("Countdown");
  ASSERT_TRUE(handle.valid());
  EXPECT_EQ(host.countdownSteps, 1);
  app.Step(kFrame);
  app.Step(kFrame);
  EXPECT_EQ(host.countdownSteps, 3);
  // All three counts are made, but the routine still hangs on its third NextFrame and needs one
  // more step to return.
  EXPECT_FALSE(handle.isDone());
  app.Step(kFrame);
  EXPECT_TRUE(handle.isDone());
  EXPECT_FALSE(host.StartRoutine("NoSuchRoutine").valid());
}

TEST_F(RoutineTest, StoppingRunsTheRoutinesCleanup) {
  int destroyed = 0;
  bool finished = false;
  auto handle = host.StartRoutine(host.Guarded(&destroyed, &finished));
  app.Step(kFrame);
  EXPECT_EQ(destroyed, 0);
  host.StopRoutine(handle);
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(handle.isDone());
  // Goes past the 10 s wait, so a routine still scheduled would have set finished by now.
  app.RunFor(11);
  EXPECT_FALSE(finished);
}

TEST_F(RoutineTest, StopByNameAndStopAll) {
  host.StartRoutine("Countdown");
  host.StopRoutine("Countdown");
  // About six frames, enough for the whole countdown had it not been stopped after its first
  // count.
  app.RunFor(0.2);
  EXPECT_EQ(host.countdownSteps, 1);
  int destroyed = 0;
  bool finished = false;
  host.StartRoutine(host.Guarded(&destroyed, &finished));
  host.StartRoutine(host.Guarded(&destroyed, &finished));
  host.StopAllRoutines();
  EXPECT_EQ(destroyed, 2);
}

TEST_F(RoutineTest, DeactivatingOrDestroyingTheObjectEndsItsRoutines) {
  int destroyed = 0;
  bool finished = false;
  host.StartRoutine(host.Guarded(&destroyed, &finished));
  host.sceneObject().SetActive(false);
  // Read without a step between: deactivation ends the routine inside SetActive itself.
  EXPECT_EQ(destroyed, 1);
  // An inactive object starts none.
  EXPECT_FALSE(host.StartRoutine(host.Guarded(&destroyed, &finished)).valid());
  EXPECT_EQ(destroyed, 1) << "an unstarted routine never built its locals";

  host.sceneObject().SetActive(true);
  host.StartRoutine(host.Guarded(&destroyed, &finished));
  Destroy(host.sceneObject());
  // The second Guard is counted after a step, which gives Destroy a frame to take effect.
  app.Step(kFrame);
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(app.routines().runningCount(), 0u);
}

TEST_F(RoutineTest, WaitsForPredicatesEndOfFrameAndDoneObjects) {
  struct Request {
    bool isDone = false;
  };
  auto request = std::make_shared<Request>();
  std::vector<std::string> order;
  bool flag = false;
  // A coroutine lambda reads its captures through the closure object, so the closure must outlive
  // every resume. That is why it is a named local and not a temporary passed to StartRoutine.
  auto routine = [&]() -> Routine {
    co_await WaitUntil{[&] { return flag; }};
    order.push_back("flag");
    co_await request;
    order.push_back("request");
    co_await EndOfFrame{};
    order.push_back("end of frame");
  };
  host.StartRoutine(routine());
  app.RunFor(0.1);
  EXPECT_TRUE(order.empty());
  flag = true;
  app.Step(kFrame);
  request->isDone = true;
  app.Step(kFrame);
  // The last step alone adds both "request" and "end of frame": EndOfFrame resumes within the
  // frame in which it was awaited.
  EXPECT_EQ(order, (std::vector<std::string>{"flag", "request", "end of frame"}));
}

TEST_F(RoutineTest, RoutineCanWaitForAnother) {
  std::vector<std::string> order;
  auto inner = [&]() -> Routine {
    co_await WaitForSeconds{0.1};
    order.push_back("inner");
  };
  auto outer = [&]() -> Routine {
    auto child = host.StartRoutine(inner());
    // Awaiting a handle holds the outer routine until the child is done, so "outer" can only
    // follow "inner".
    co_await child;
    order.push_back("outer");
  };
  host.StartRoutine(outer());
  app.RunFor(0.3);
  EXPECT_EQ(order, (std::vector<std::string>{"inner", "outer"}));
}

TEST_F(RoutineTest, RealtimeWaitIgnoresTimeScale) {
  // At scale 0 the scaled clock stands still, so 0.5 s of steps never uses up the scaled 0.2 s
  // wait.
  Time::setTimeScale(0);
  bool scaled = false, real = false;
  auto scaledWait = [&]() -> Routine {
    co_await WaitForSeconds{0.2};
    scaled = true;
  };
  auto realWait = [&]() -> Routine {
    co_await WaitForSecondsRealtime{0.2};
    real = true;
  };
  host.StartRoutine(scaledWait());
  host.StartRoutine(realWait());
  app.RunFor(0.5);
  EXPECT_FALSE(scaled);
  EXPECT_TRUE(real);
}

TEST_F(RoutineTest, DelayedCallByNameFiresAfterItsTime) {
  host.Invoke("Ping", 1.5);
  EXPECT_TRUE(host.IsInvoking("Ping"));
  // Fourteen steps make 1.4 s, short of the 1.5 s delay; the fifteenth reaches it.
  for (int i = 0; i < 14; ++i) app.Step(0.1);
  EXPECT_EQ(host.pings, 0);
  app.Step(0.1);
  EXPECT_EQ(host.pings, 1);
  app.RunFor(2);
  EXPECT_EQ(host.pings, 1);
  EXPECT_FALSE(host.IsInvoking("Ping"));
}

TEST_F(RoutineTest, CancelledDelayedCallNeverFires) {
  host.Invoke("Ping", 1.5);
  app.RunFor(1.0);
  host.CancelInvoke("Ping");
  app.RunFor(2);
  EXPECT_EQ(host.pings, 0);
}

TEST_F(RoutineTest, RepeatingCallsAndUnknownMethods) {
  host.InvokeRepeating("Ping", 0.5, 0.25);
  // The extra microsecond keeps rounding in the summed frames from ending the run just short of
  // the call due at 1.0.
  app.RunFor(1.0 + 1e-6);  // 0.5, 0.75, 1.0
  EXPECT_EQ(host.pings, 3);
  host.CancelInvoke();
  app.RunFor(1.0);
  EXPECT_EQ(host.pings, 3);
  host.Invoke("NoSuchMethod", 0.1);
  EXPECT_FALSE(host.IsInvoking("NoSuchMethod"));
}

TEST_F(RoutineTest, DelayedCallSurvivesDeactivationButNotDestruction) {
  int pings = 0;
  // After Destroy the host can no longer be read, so the count is kept in a local that outlives
  // it.
  host.pingsOutliving = &pings;
  host.Invoke("Ping", 0.2);
  host.sceneObject().SetActive(false);
  // Unlike a routine, a pending call still fires while its object is inactive.
  app.RunFor(0.3);
  EXPECT_EQ(pings, 1);
  host.Invoke("Ping", 0.2);
  Destroy(host.sceneObject());
  app.RunFor(0.3);
  EXPECT_EQ(pings, 1);
}

TEST_F(RoutineTest, ExceptionInARoutineEndsOnlyThatRoutine) {
  auto failing = []() -> Routine {
    co_await NextFrame{};
    throw std::runtime_error("broken routine");
  };
  auto handle = host.StartRoutine(failing());
  host.StartRoutine("Countdown");
  // The throw happens inside a step and must not leave RunFor, nor keep the countdown started
  // after it from reaching 3.
  app.RunFor(0.2);
  EXPECT_TRUE(handle.isDone());
  EXPECT_EQ(host.countdownSteps, 3);
}

}  // namespace

namespace {

// A clock that jumps by the scheduler's own answer reaches each wait in one step (steps
// shorter than the longest frame the clock allows, a third of a second).
TEST_F(RoutineTest, NextResumeNamesTheTimeLeftOnTheNearestWait) {
  EXPECT_FALSE(app.routines().NextResumeIn().has_value());
  host.StartRoutine(host.WaitThenMark(0.3));
  host.StartRoutine(host.WaitThenMark(0.5));
  ASSERT_TRUE(app.routines().NextResumeIn().has_value());
  EXPECT_DOUBLE_EQ(*app.routines().NextResumeIn(), 0.3);
  app.Step(0.1);
  EXPECT_NEAR(*app.routines().NextResumeIn(), 0.2, 1e-12);
  // Steps of 0.1 and the answered 0.2 reach 0.3 s on frame 2, which leaves 0.2 s of the 0.5 s
  // wait.
  app.Step(*app.routines().NextResumeIn());
  EXPECT_EQ(host.resumedAtFrame, (std::vector<std::int64_t>{2}));
  EXPECT_NEAR(*app.routines().NextResumeIn(), 0.2, 1e-12);
  host.StartRoutine(host.Countdown());
  EXPECT_EQ(app.routines().NextResumeIn(), 0.0);  // a frame wait: the next frame, whatever its length
}

TEST_F(RoutineTest, NextCallNamesTheTimeLeftOnTheNearestDelayedCall) {
  EXPECT_FALSE(app.invokes().NextCallIn().has_value());
  host.Invoke("Ping", 0.3);
  app.Step(0.1);
  ASSERT_TRUE(app.invokes().NextCallIn().has_value());
  EXPECT_NEAR(*app.invokes().NextCallIn(), 0.2, 1e-12);
  app.Step(*app.invokes().NextCallIn());
  EXPECT_EQ(host.pings, 1);
  // A call that does not repeat leaves nothing pending once it has fired.
  EXPECT_FALSE(app.invokes().NextCallIn().has_value());
}

}  // namespace
