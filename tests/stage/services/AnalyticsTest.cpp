// The analytics and messaging stand-in as tests steer it: checks that wait until released,
// the status they report, handlers that come and go, and what it recorded.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "stage/services/Analytics.h"

namespace {

using Stage::Services::AnalyticsService;
using Stage::Services::DependencyStatus;

TEST(StageServices, AHeldCheckCompletesOnItsWorkerOnceReleased) {
  Stage::App app;
  // The service is reached through the app, so the reference is valid only while app lives.
  auto& service = app.Module<AnalyticsService>();
  service.HoldDependencyCheck(true);
  service.SetDependencyStatus(DependencyStatus::UnavailableUpdating);
  // The counter also publishes worker and reported, which are plain variables: the callback raises
  // it with release order after writing them, and the acquire load that sees 1 makes both writes
  // visible here.
  std::atomic<int> calls{0};
  std::thread::id worker;
  DependencyStatus reported = DependencyStatus::Available;
  service.CheckAndFixDependenciesAsync([&](DependencyStatus status) {
    worker = std::this_thread::get_id();
    reported = status;
    calls.fetch_add(1, std::memory_order_release);
  });
  // Zero holds whatever the thread timing, because the check is held until the release on the next
  // line.
  EXPECT_EQ(calls.load(std::memory_order_acquire), 0);
  service.ReleaseDependencyCheck();
  // The callback writes to locals of this test, so it must have finished before they are read or
  // go out of scope.
  service.WaitForDependencyCheck();
  EXPECT_EQ(calls.load(std::memory_order_acquire), 1);
  EXPECT_EQ(reported, DependencyStatus::UnavailableUpdating);
  EXPECT_NE(worker, std::this_thread::get_id());
  EXPECT_EQ(service.checksStarted(), 1);
}

TEST(StageServices, AnAppGoingAwayFinishesAHeldCheck) {
  // Declared outside the block so that it outlives the app, whose teardown is what runs the
  // callback.
  std::atomic<bool> done{false};
  {
    Stage::App app;
    auto& service = app.Module<AnalyticsService>();
    service.HoldDependencyCheck(true);
    service.CheckAndFixDependenciesAsync([&](DependencyStatus) { done = true; });
  }
  // Nothing released or waited for the check, so only the end of the app can have completed it.
  EXPECT_TRUE(done);
}

TEST(StageServices, TokensAndMessagesReachTheHandlersStillSubscribed) {
  Stage::App app;
  auto& service = app.Module<AnalyticsService>();
  std::vector<std::string> seen;
  const auto token = service.SubscribeTokenReceived([&](const std::string& t) { seen.push_back("token " + t); });
  service.SubscribeMessageReceived([&](const std::string& from) { seen.push_back("message " + from); });
  service.ReceiveToken("t1");
  service.ReceiveMessage("m1");
  // Only the token handler leaves, so "t2" must add no entry to seen.
  service.Unsubscribe(token);
  service.ReceiveToken("t2");
  EXPECT_EQ(seen, (std::vector<std::string>{"token t1", "message m1"}));
  service.LogEvent("e", {{"k", "v"}});
  service.CrashLog("line");
  // An assertion that stops the test, because the next line indexes the first event.
  ASSERT_EQ(service.events().size(), 1u);
  EXPECT_EQ(service.events()[0].parameters[0].value, "v");
  EXPECT_EQ(service.crashLog(), std::vector<std::string>{"line"});
  EXPECT_EQ(Stage::Services::DependencyStatusName(DependencyStatus::UnavailablePermission), "UnavailablePermission");
}

}  // namespace
