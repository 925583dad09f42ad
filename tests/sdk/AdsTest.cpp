// Ads over the ad service stand-in: start-up, every rewarded-video and interstitial event with
// its result code and log line, a video closed before its reward, and the console commands
// that steer the stand-in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/Ads.h"
#include "sdk/ServiceCommands.h"
#include "stage/console/Console.h"
#include "stage/services/AdService.h"
#include "stage/time/App.h"
#include "tests/support/LogCapture.h"

namespace {

using Framework::Sdk::Ads;
using Stage::Services::AdService;
using Stage::Services::RewardedShow;

// Exercises the Ads adapter against a simulated ad service and checks the result codes and log
// lines it produces. The fixture registers callbacks that append to vectors; a test then calls
// Init, sets up or queues what the service shall do, asks for an ad and steps the app so that the
// service's events arrive. Ads is reached through Instance() and outlives the fixture, while its
// callbacks capture the fixture, so they must be cleared at the end of each test. Init is left to
// the tests because some have to prepare the service before it.
class AdsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ads.OnAvailabilityCallBack([this](bool value) { availability.push_back(value); },
                               [this](int result) { rewards.push_back(result); });
    // Also notes how many loads had been asked for at the moment of the result, which shows
    // whether the result or the next load came first.
    ads.OnIntersAdCallback([this](int result) {
      inters.push_back(result);
      loadsAtInterstitialResult.push_back(service.interstitialLoads());
    });
  }
  // The callbacks capture `this`, so they are taken off the shared instance before the fixture
  // goes. Release comes first, while app and service are still alive.
  void TearDown() override {
    ads.Release();
    ads.OnAvailabilityCallBack(nullptr, nullptr);
    ads.OnIntersAdCallback(nullptr);
  }
  // The log lines from the first that contains `from`, those of the ad adapter only.
  std::vector<std::string> AdLines() const {
    std::vector<std::string> out;
    // With position 0, rfind can match only at the very start, so this is a test for either
    // prefix. Lines of other modules are dropped and the order is kept.
    for (const auto& line : log.lines())
      if (line.rfind("stage-script:", 0) == 0 || line.rfind("[Inters Ads]", 0) == 0) out.push_back(line);
    return out;
  }

  Stage::App app;
  // A reference into `app`, which therefore has to be declared before it.
  AdService& service = app.Module<AdService>();
  Ads& ads = Ads::Instance();
  Testing::LogCapture log{Testing::LogCapture::Echo::Quiet};
  std::vector<bool> availability;
  std::vector<int> rewards;
  std::vector<int> inters;
  std::vector<int> loadsAtInterstitialResult;
};

TEST_F(AdsTest, InitStartsTheServiceWithTheKeyAndBothUnitsAndLoadsAnInterstitial) {
  // Set before Init, which writes the version into its log lines.
  service.SetEngineVersion("2.4");
  ads.Init("app-key-1");
  EXPECT_TRUE(service.initialized());
  EXPECT_EQ(service.appKey(), "app-key-1");
  EXPECT_EQ(service.adUnits(), (std::vector<std::string>{"REWARDED_VIDEO", "INTERSTITIAL"}));
  EXPECT_TRUE(service.tracksNetworkState());
  EXPECT_EQ(service.interstitialLoads(), 1);
  // Compared before any frame has run, so these lines come from Init itself.
  EXPECT_EQ(AdLines(), (std::vector<std::string>{
                           "stage-script: MyAppStart Start called",
                           "stage-script: stage version2.4",
                           "stage-script: IronSource.Agent.init",
                           "stage-script: ShowRewardedVideoScript Start called",
                       }));
  // The load asked for by Init finishes on a frame, not within the call.
  app.Step(0.1);
  EXPECT_TRUE(service.isInterstitialReady());
  EXPECT_EQ(AdLines().back(), "[Inters Ads] True");
}

TEST_F(AdsTest, AvailabilityChangesReachTheScriptAsTrueAndFalse) {
  ads.Init("key");
  service.SetRewardedVideoAvailable(true);
  app.Step(0.1);
  // Set only after a frame has delivered the first change, so that each change is reported by
  // itself.
  service.SetRewardedVideoAvailable(false);
  app.Step(0.1);
  EXPECT_EQ(availability, (std::vector<bool>{true, false}));
  EXPECT_TRUE(log.Has("stage-script: I got RewardedVideoAvailabilityChangedEvent, value = True"));
  EXPECT_TRUE(log.Has("stage-script: I got RewardedVideoAvailabilityChangedEvent, value = False"));
}

TEST_F(AdsTest, EveryEndOfARewardedVideoGivesOneResultWithItsLogLines) {
  struct Case {
    const char* what;
    RewardedShow show;
    // 5 is a reward with a name and an amount above zero, 4 a video that ended without one, and 2
    // a video that could not be shown. Code 1, for no video available, has a test of its own.
    int result;
    // The whole sequence for one show, compared in order. In the rewarded cases the reward event
    // precedes the close event, and still there is a single result.
    std::vector<std::string> lines;
  };
  const std::string opened = "stage-script: I got RewardedVideoAdOpenedEvent";
  const std::string started = "stage-script: I got RewardedVideoAdStartedEvent";
  const std::string ended = "stage-script: I got RewardedVideoAdEndedEvent";
  const std::string closed = "stage-script: I got RewardedVideoAdClosedEvent";
  const Case cases[] = {
      {"a whole reward",
       {.placement = {"p", "coins", 10}},
       5,
       {opened, started, ended, "stage-script: I got RewardedVideoAdRewardedEvent, amount = 10 name = coins", closed}},
      {"amount 0",
       {.placement = {"p", "coins", 0}},
       4,
       {opened, started, ended, "stage-script: I got RewardedVideoAdRewardedEvent, amount = 0 name = coins", closed}},
      {"no reward name",
       {.placement = {"p", "", 10}},
       4,
       {opened, started, ended, "stage-script: I got RewardedVideoAdRewardedEvent, amount = 10 name = ", closed}},
      {"closed before the reward", {.end = RewardedShow::End::ClosedEarly}, 4, {opened, started, closed}},
      {"clicked, then rewarded",
       {.placement = {"p", "gems", 2}, .clicked = true},
       5,
       {opened, started, "stage-script: I got RewardedVideoAdClickedEvent, name = gems", ended,
        "stage-script: I got RewardedVideoAdRewardedEvent, amount = 2 name = gems", closed}},
      {"failed to show",
       {.end = RewardedShow::End::ShowFailed, .error = {520, "Show Fail - Timeout"}},
       2,
       {"stage-script: I got RewardedVideoAdShowFailedEvent, code :  520, description : Show Fail - Timeout"}},
  };
  ads.Init("key");
  // Without this, ShowRewardAds would answer 1 and the queued shows would not be played.
  service.SetRewardedVideoAvailable(true);
  app.Step(0.1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rewards.clear();
    // The log keeps growing over the cases, so only the lines after this count belong to the
    // current one.
    const auto before = AdLines().size();
    service.QueueRewardedShow(c.show);
    ads.ShowRewardAds();
    // Four frames are enough for the longest sequence, the clicked one with its six events.
    for (int frame = 0; frame < 4; ++frame) app.Step(0.1);
    EXPECT_EQ(rewards, std::vector<int>{c.result});
    const auto lines = AdLines();
    // The cast keeps the iterator arithmetic in a signed type.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()), c.lines);
  }
}

TEST_F(AdsTest, NoVideoAvailableAnswersNotReadyAtOnceWithoutAskingTheService) {
  ads.Init("key");
  ads.ShowRewardAds();
  // No frame has been stepped, so the answer came from within the call.
  EXPECT_EQ(rewards, std::vector<int>{1});
  EXPECT_EQ(service.rewardedShows(), 0);
  EXPECT_EQ(AdLines().back(), "stage-script: IronSource.Agent.isRewardedVideoAvailable - False");
}

TEST_F(AdsTest, InterstitialsReportNotReadyClosedAndFailedAndStayLoaded) {
  // Pushed before Init, because Init already asks for the first load.
  service.interstitialScript.Push("load", {.result = Stage::Services::Result::Fail});
  ads.Init("key");
  app.Step(0.1);  // the first load fails: not retried until a show asks
  EXPECT_FALSE(service.isInterstitialReady());
  // An interstitial that is not loaded answers 1 at once and asks for another load, which takes
  // the count from 1 to 2.
  ads.ShowIntersAds();
  EXPECT_EQ(inters, std::vector<int>{1});
  EXPECT_EQ(service.interstitialLoads(), 2);
  const auto lines = AdLines();
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{"[Inters Ads]Inters Ad is ready! Result:False",
                                      "[Inters Ads]Inters Ad is not ready!"}));

  app.Step(0.1);  // the second load succeeds
  ads.ShowIntersAds();
  for (int frame = 0; frame < 3; ++frame) app.Step(0.1);
  // Closed: the result comes before the next load is asked for.
  EXPECT_EQ(inters, (std::vector<int>{1, 5}));
  // The count was still 2 when the result came and is 3 now, which proves the order.
  EXPECT_EQ(loadsAtInterstitialResult.back(), 2);
  EXPECT_EQ(service.interstitialLoads(), 3);
  EXPECT_TRUE(log.Has("[Inters Ads]Inters Ad show CLOSED"));

  // Lets the third load finish; otherwise the show below would end as not ready instead of
  // failing.
  app.Step(0.1);
  service.interstitialScript.Push("show", {.result = Stage::Services::Result::Fail, .error = "Ad expired"});
  ads.ShowIntersAds();
  app.Step(0.1);
  EXPECT_EQ(inters, (std::vector<int>{1, 5, 2}));
  EXPECT_TRUE(log.Has("[Inters Ads]Inters Ad show failedcode 510: Ad expired"));
}

TEST_F(AdsTest, ReleaseLeavesEveryEventAndASecondInitDoesNotDoubleThem) {
  ads.Init("key");
  ads.Init("key");
  service.SetRewardedVideoAvailable(true);
  app.Step(0.1);
  // A doubled subscription would have given two entries for the one change.
  EXPECT_EQ(availability, std::vector<bool>{true});
  ads.Release();
  service.SetRewardedVideoAvailable(false);
  service.QueueRewardedShow({});
  // Called on the service directly, so its events are raised although the adapter no longer
  // listens.
  service.ShowRewardedVideo();
  for (int frame = 0; frame < 3; ++frame) app.Step(0.1);
  EXPECT_EQ(availability, std::vector<bool>{true});
  EXPECT_TRUE(rewards.empty());
}

TEST_F(AdsTest, TheConsoleSteersEveryBranch) {
  auto& console = app.Module<Stage::Console>();
  Framework::Sdk::RegisterServiceCommands(console, app);
  ads.Init("key");
  struct Step {
    const char* command;
    int result;
  };
  // Each command prepares the outcome of the next show. A reward of 0 coins counts as none and
  // gives 4, the same as a skipped video.
  const Step steps[] = {{"ads.reward 5 coins", 5}, {"ads.skip", 4}, {"ads.fail", 2}, {"ads.reward 0 coins", 4}};
  ASSERT_TRUE(console.Execute("ads.available on"));
  app.Step(0.1);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.command);
    rewards.clear();
    ASSERT_TRUE(console.Execute(s.command));
    ads.ShowRewardAds();
    for (int frame = 0; frame < 3; ++frame) app.Step(0.1);
    EXPECT_EQ(rewards, std::vector<int>{s.result});
  }
  ASSERT_TRUE(console.Execute("ads.available off"));
  app.Step(0.1);
  // Drops the result of the last step, so the single 1 below can come only from this call.
  rewards.clear();
  ads.ShowRewardAds();
  EXPECT_EQ(rewards, std::vector<int>{1});
  // A command with a wrong argument warns and changes nothing.
  ASSERT_TRUE(console.Execute("ads.available maybe"));
  EXPECT_TRUE(log.Has("ads.available: usage: ads.available on|off"));
  // Still off from the earlier command. Execute returned true for the wrong argument as well, so
  // only the warning and this state tell the difference.
  EXPECT_FALSE(service.isRewardedVideoAvailable());
}

}  // namespace
