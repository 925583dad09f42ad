// The service stand-ins' clock: answers come after exactly the frames their outcome script
// says, queued outcomes go first and the standing one after, and the sign-in client answers
// only while it is pumped.
#include <gtest/gtest.h>

#include <vector>

#include "stage/services/AdService.h"
#include "stage/services/Outcome.h"
#include "stage/services/SignInService.h"
#include "stage/services/SocialService.h"
#include "stage/time/App.h"

namespace {

using namespace Stage::Services;

// The standing outcome is set first yet comes last: the calls yield Fail, then Succeed after 2
// frames, then Cancel. The fourth call shows that the standing outcome is not used up.
TEST(ServiceOutcomes, QueuedOutcomesGoFirstThenTheStandingOne) {
  OutcomeScript script;
  script.SetStanding("login", {.result = Result::Cancel, .afterFrames = 4});
  script.Push("login", {.result = Result::Fail});
  script.Push("login", {.result = Result::Succeed, .afterFrames = 2});
  EXPECT_EQ(script.Next("login").result, Result::Fail);
  EXPECT_EQ(script.Next("login").afterFrames, 2);
  EXPECT_EQ(script.Next("login").result, Result::Cancel);
  EXPECT_EQ(script.Next("login").result, Result::Cancel);
  EXPECT_EQ(script.Next("share").result, Result::Succeed) << "an operation without a script succeeds";
  EXPECT_EQ(ResultNamed("cancel"), Result::Cancel);
  EXPECT_EQ(ResultNamed("maybe"), std::nullopt);
}

TEST(ServiceOutcomes, AnswersComeAfterExactlyTheirFrames) {
  // Each delay gets a fresh App, so no script entry or login state is left over from the previous
  // one.
  for (const int frames : {0, 1, 2, 5}) {
    SCOPED_TRACE(frames);
    Stage::App app;
    auto& social = app.Module<SocialService>();
    social.script.Push("login", {.afterFrames = frames});
    // Stands for no answer yet; if the callback is not called, the difference below comes out
    // negative and cannot match.
    std::int64_t answeredAt = -1;
    social.LogInWithReadPermissions({"email"}, [&](const LoginResult& result) {
      EXPECT_TRUE(result.error.empty());
      answeredAt = app.time().frameCount;
    });
    const auto start = app.time().frameCount;
    // Eight frames outlast the longest delay of 5.
    for (int i = 0; i < 8; ++i) app.Step(0.1);
    // A delay of 0 behaves like 1: the answer comes in the next frame, not inside the login call
    // itself.
    EXPECT_EQ(answeredAt - start, frames < 1 ? 1 : frames);
    EXPECT_TRUE(social.isLoggedIn());
  }
}

// Guards against running new work in the same pass: the inner task is added while Advance is
// running the outer one, so it has to wait for the second Advance although its delay is just 1.
TEST(ServiceOutcomes, WorkScheduledByDueWorkWaitsForTheNextFrame) {
  FrameSchedule schedule;
  std::vector<int> ran;
  schedule.After(1, [&] {
    ran.push_back(1);
    schedule.After(1, [&] { ran.push_back(2); });
  });
  schedule.Advance();
  EXPECT_EQ(ran, std::vector<int>{1});
  schedule.Advance();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_EQ(schedule.pending(), 0u);
}

TEST(ServiceOutcomes, TheSignInClientAnswersOnlyWhenPumped) {
  Stage::App app;
  auto& signIn = app.Module<SignInService>();
  int answers = 0;
  signIn.QuickLogin(
      [&](const Credential& c) {
        EXPECT_EQ(c.user, signIn.account.user);
        EXPECT_FALSE(c.fullName.has_value()) << "a quick login does not ask for the name";
        ++answers;
      },
      nullptr);
  // Stepping the app does not deliver sign-in answers; the caller has to call Update, as the check
  // after it shows.
  for (int i = 0; i < 3; ++i) app.Step(0.1);
  EXPECT_EQ(answers, 0);
  signIn.Update();
  EXPECT_EQ(answers, 1);

  std::vector<CredentialState> states;
  signIn.GetCredentialState(
      "someone else", [&](CredentialState s) { states.push_back(s); }, nullptr);
  signIn.GetCredentialState(
      signIn.account.user, [&](CredentialState s) { states.push_back(s); }, nullptr);
  // One Update answers both waiting requests, in the order they were made.
  signIn.Update();
  EXPECT_EQ(states, (std::vector<CredentialState>{CredentialState::NotFound, CredentialState::Authorized}));
}

TEST(ServiceOutcomes, ARewardedVideoOpensThenEndsAFrameLater) {
  Stage::App app;
  auto& ads = app.Module<AdService>();
  std::vector<std::string> events;
  ads.rewardedVideoAdOpened.Add([&] { events.push_back("opened@" + std::to_string(app.time().frameCount)); });
  ads.rewardedVideoAdRewarded.Add(
      [&](const AdPlacement&) { events.push_back("rewarded@" + std::to_string(app.time().frameCount)); });
  ads.rewardedVideoAdClosed.Add([&] { events.push_back("closed@" + std::to_string(app.time().frameCount)); });
  ads.SetRewardedVideoAvailable(true);
  app.Step(0.1);
  // Taken after the step that follows the availability change, so the expected frames count from
  // the show request alone.
  const auto start = app.time().frameCount;
  ads.QueueRewardedShow({.afterFrames = 2});
  ads.ShowRewardedVideo();
  // Five frames run past the last expected event at start + 3, so a repeated or late event would
  // show up in the list.
  for (int i = 0; i < 5; ++i) app.Step(0.1);
  const auto at = [&](long long n) { return std::to_string(start + n); };
  // The vector comparison also fixes the order within a frame: the reward comes before the close,
  // though both fall one frame after the opening.
  EXPECT_EQ(events, (std::vector<std::string>{"opened@" + at(2), "rewarded@" + at(3), "closed@" + at(3)}));
}

}  // namespace
