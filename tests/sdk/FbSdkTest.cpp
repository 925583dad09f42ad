// Social login over its stand-in: start-up, login with the read permissions, the access
// token, the user-info reply at every level of its shape, invites, shares and the app link,
// each with the callbacks' arguments and the log lines.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "sdk/FbSdk.h"
#include "sdk/ServiceCommands.h"
#include "stage/console/Console.h"
#include "stage/services/SocialService.h"
#include "stage/time/App.h"
#include "tests/support/DebuggerToLog.h"
#include "tests/support/LogCapture.h"

namespace {

using Framework::Sdk::FbSdk;
using Stage::Services::Result;
using Stage::Services::SocialService;

// Each test scripts an outcome on the service, calls the SDK and then steps the app, because
// answers arrive from frames and not from inside the call. The app and its service are built anew
// for each test, while the FbSdk instance is shared by the whole process.
class FbSdkTest : public ::testing::Test {
 protected:
  // Runs before the fixture's members are destroyed, so the shared instance is released while the
  // app and its service still exist.
  void TearDown() override { fb.Release(); }
  // Three frames outlast the longest delay scripted in this file, which is two, so whatever a test
  // started has been answered when this returns.
  void Frames(int count = 3) {
    for (int i = 0; i < count; ++i) app.Step(0.1);
  }
  // Relies on the outcome the service gives when nothing is scripted, a success for user 10001. A
  // failed ASSERT here only leaves this helper; the calling test carries on.
  void LogIn() {
    fb.Login();
    Frames();
    ASSERT_TRUE(fb.IsLoggedIn());
  }

  // Declared first because the service reference below is taken from it while the fixture is
  // constructed.
  Stage::App app;
  SocialService& service = app.Module<SocialService>();
  FbSdk& fb = FbSdk::Instance();
  Testing::LogCapture log{Testing::LogCapture::Echo::Quiet};
  Testing::DebuggerToLog forward;
};

TEST_F(FbSdkTest, InitAnswersWhenTheServiceIsReady) {
  struct Case {
    Result result;
    bool inited;
  };
  // Both passes use the same instance, so the second also proves that a failed Init turns IsInited
  // back to false after an earlier success.
  for (const Case c : {Case{Result::Succeed, true}, Case{Result::Fail, false}}) {
    std::vector<std::pair<bool, bool>> answers;
    // With a delay of two frames the first Step must leave the answers empty and the second must
    // deliver exactly one pair, {true, false} for the success.
    service.script.Push("init", {.result = c.result, .afterFrames = 2});
    fb.Init([&](bool inited, bool loggedIn) { answers.emplace_back(inited, loggedIn); }, nullptr);
    app.Step(0.1);
    EXPECT_TRUE(answers.empty()) << "answered before the service was ready";
    app.Step(0.1);
    EXPECT_EQ(answers, (std::vector<std::pair<bool, bool>>{{c.inited, false}}));
    EXPECT_EQ(fb.IsInited(), c.inited);
  }
}

TEST_F(FbSdkTest, LoginReportsOnlyTheBooleanAndLogsWhyItFailed) {
  struct Case {
    Result result;
    bool loggedIn;
    std::string line;
    Stage::LogLevel level;
  };
  const Case cases[] = {
      {Result::Succeed, true, "Facebook Id = 10001", Stage::LogLevel::Info},
      {Result::Fail, false, "FbSdk DoFbLogin Result error with msg login failed", Stage::LogLevel::Error},
      {Result::Cancel, false, "FbSdk DoFbLogin Result Cancelled with rawResult {\"cancelled\":true}",
       Stage::LogLevel::Warning},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The first case ends logged in, so each pass starts by dropping the login the one before it
    // may have left.
    fb.Logout();
    std::vector<bool> answers;
    // The login answer goes to the callback given to Init, not to Login. It must be replaced in
    // every pass, since the old one refers to a vector that went with its pass.
    fb.Init(nullptr, [&](bool loggedIn) { answers.push_back(loggedIn); });
    service.script.Push("login", {.result = c.result});
    fb.Login();
    Frames();
    EXPECT_EQ(answers, std::vector<bool>{c.loggedIn});
    EXPECT_EQ(service.lastPermissions(), (std::vector<std::string>{"gaming_profile", "email", "gaming_user_picture"}));
    // Each outcome logs at its own level, and only the newest line of that level is compared, so
    // lines from earlier passes do not disturb the check.
    const auto lines = log.AtLevel(c.level);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().text, c.line);
  }
}

TEST_F(FbSdkTest, TheLogInfoIsTheTokensUserAndTextOrNone) {
  EXPECT_FALSE(fb.GetFbLogInfo().fbId.has_value());
  EXPECT_FALSE(fb.GetFbLogInfo().fbToken.has_value());
  LogIn();
  // Comparing the optional with a text also fails when it is empty, so no separate has_value check
  // is needed.
  EXPECT_EQ(fb.GetFbLogInfo().fbId, "10001");
  EXPECT_EQ(fb.GetFbLogInfo().fbToken, "token-10001");
  fb.Logout();
  EXPECT_FALSE(fb.GetFbLogInfo().fbId.has_value());
}

TEST_F(FbSdkTest, UserInfoWhileLoggedOutOnlyLogs) {
  int calls = 0;
  fb.GetFbUserInfo([&](const std::string&, const std::string&) { ++calls; });
  Frames();
  // The caller hears nothing at all here, unlike a failed or cancelled request while logged in,
  // which still answers with two empty strings.
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(log.Has("Not Login in"));
  EXPECT_TRUE(service.graphPaths().empty());
}

TEST_F(FbSdkTest, UserInfoReadsEveryLevelOfTheReplyAndAnswersOnce) {
  struct Case {
    const char* what;
    std::optional<std::string> reply;  // none: the graph's own reply for the user
    Result result;
    std::string name, picture;
    std::string error;  // an error line expected, empty for none
  };
  // A missing name costs an error line, a missing picture does not: {"name":7} with the url "u"
  // answers ("", "u") and logs one error, while "picture":{} answers ("Ann", "") silently. An
  // empty reply differs from none: "" is an answer without content, nullopt lets the service build
  // its own.
  const Case cases[] = {
      {"the user's own reply", std::nullopt, Result::Succeed, "Test Player", "http://pics/10001.png", ""},
      {"no picture", R"({"id":"1","name":"Ann"})", Result::Succeed, "Ann", "", ""},
      {"no name", R"({"picture":{"data":{"url":"u"}}})", Result::Succeed, "", "u",
       "FbSdk GetFbUserInfo error jsonData not contains name"},
      {"a name that is no text", R"({"name":7,"picture":{"data":{"url":"u"}}})", Result::Succeed, "", "u",
       "FbSdk GetFbUserInfo error jsonData not contains name"},
      {"picture is no object", R"({"name":"Ann","picture":"u"})", Result::Succeed, "Ann", "", ""},
      {"no data", R"({"name":"Ann","picture":{}})", Result::Succeed, "Ann", "", ""},
      {"data is a list", R"({"name":"Ann","picture":{"data":[1]}})", Result::Succeed, "Ann", "", ""},
      {"url is a number", R"({"name":"Ann","picture":{"data":{"url":3}}})", Result::Succeed, "Ann", "", ""},
      {"not JSON", "<html>oops", Result::Succeed, "", "", "FbSdk GetFbUserInfo error: the reply is not a JSON object"},
      {"a JSON list", "[1,2]", Result::Succeed, "", "", "FbSdk GetFbUserInfo error: the reply is not a JSON object"},
      {"empty", "", Result::Succeed, "", "", "FbSdk GetFbUserInfo error with null result.RawResult"},
      {"failed", std::nullopt, Result::Fail, "", "", "FbSdk GetFbUserInfo Result error with msg graph request failed"},
      {"cancelled", std::nullopt, Result::Cancel, "", "", ""},
  };
  // Set before the login so that the service's own reply, used by the first case, carries this
  // address.
  service.user.pictureUrl = "http://pics/10001.png";
  LogIn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    service.graphReply = c.reply;
    service.script.Push("graph", {.result = c.result});
    // The log keeps growing over the cases, so errors are counted against this mark and not from
    // zero.
    const auto errorsBefore = log.Errors().size();
    std::vector<std::pair<std::string, std::string>> answers;
    fb.GetFbUserInfo([&](const std::string& name, const std::string& picture) { answers.emplace_back(name, picture); });
    Frames();
    // The whole list is compared, so a second answer to one request fails as surely as a wrong
    // one.
    EXPECT_EQ(answers, (std::vector<std::pair<std::string, std::string>>{{c.name, c.picture}}));
    EXPECT_EQ(service.graphPaths().back(), "me?fields=id,name,picture");
    const auto errors = log.Errors();
    if (c.error.empty()) {
      EXPECT_EQ(errors.size(), errorsBefore);
    } else {
      ASSERT_EQ(errors.size(), errorsBefore + 1);
      EXPECT_EQ(errors.back().text, c.error);
    }
  }
}

TEST_F(FbSdkTest, InvitesPassTheRawResultWhateverItIs) {
  // An absent message and an empty one are refused alike: two log lines, no request, and a
  // callback that fails the test if it runs.
  fb.FBInvite(std::nullopt, "t", [](const std::string&) { FAIL() << "no invite without a message"; });
  fb.FBInvite(std::string(), "t", [](const std::string&) { FAIL() << "no invite without a message"; });
  EXPECT_EQ(log.Count("is NULL"), 2);
  EXPECT_TRUE(service.requests().empty());

  std::vector<std::string> raw;
  // Success and failure reach the same callback, so a caller can tell them apart only by reading
  // the text.
  for (const Result result : {Result::Succeed, Result::Fail}) {
    service.script.Push("request", {.result = result});
    fb.FBInvite(std::string("come play"), "Korrow", [&](const std::string& text) { raw.push_back(text); });
    Frames();
  }
  ASSERT_EQ(raw.size(), 2u);
  EXPECT_EQ(raw[0], R"({"request":"request-1","to":null})");
  EXPECT_EQ(raw[1], R"({"error":"app request failed"})");
  EXPECT_TRUE(log.Has("rawResult: " + raw[1]));
  EXPECT_EQ(service.requests().back().message, "come play");
  EXPECT_EQ(service.requests().back().title, "Korrow");
}

TEST_F(FbSdkTest, SharesReportThePostOrWhyNot) {
  struct Case {
    Result result;
    std::string succeeded;
    // Empty means the failure callback never ran. A cancel gives {true, ""}, a failure {false,
    // "share failed"}.
    std::optional<std::pair<bool, std::string>> failed;
    std::string line;
  };
  const Case cases[] = {
      {Result::Succeed, "post-1", std::nullopt, "ShareLink success!"},
      {Result::Cancel, "", std::pair<bool, std::string>{true, ""}, "ShareLink Faild"},
      {Result::Fail, "", std::pair<bool, std::string>{false, "share failed"}, "ShareLink Faild"},
  };
  for (const Case& c : cases) {
    std::string succeeded;
    std::optional<std::pair<bool, std::string>> failed;
    service.script.Push("share", {.result = c.result});
    fb.FBShareLink(
        "https://korrow.example/play", "Title", "Desc", "https://korrow.example/p.png",
        [&](const std::string& post) { succeeded = post; },
        [&](bool cancelled, const std::string& error) { failed.emplace(cancelled, error); });
    Frames();
    EXPECT_EQ(succeeded, c.succeeded);
    EXPECT_EQ(failed, c.failed);
    EXPECT_EQ(log.lines().back(), c.line);
  }
  // Cancelled and failed shares are recorded too, so three is the mark that the refused addresses
  // below must not move.
  ASSERT_EQ(service.shares().size(), 3u);
  EXPECT_EQ(service.shares()[0].photoUrl, "https://korrow.example/p.png");

  // Addresses that are not absolute share nothing.
  for (const char* bad : {"korrow.example/play", "", "https://", "http:// x", "/play"}) {
    // Each bad address is tried once as the link and once as the picture, ten calls in all, and
    // either one alone is enough to refuse the share.
    fb.FBShareLink(bad, "T", "D", "https://korrow.example/p.png", nullptr, nullptr);
    fb.FBShareLink("https://korrow.example/play", "T", "D", bad, nullptr, nullptr);
  }
  Frames();
  EXPECT_EQ(service.shares().size(), 3u);
}

TEST_F(FbSdkTest, TheAppLinkIsLogged) {
  service.appLinkUrl = "korrow://open?level=5";
  service.appLinkTargetUrl = "https://korrow.example/level/5";
  service.appLinkRef = "invite";
  fb.FBGetAPPLinkUrl();
  Frames();
  // Held in one variable because both iterators below must come from the same container.
  const auto lines = log.lines();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
            (std::vector<std::string>{"Ref: invite", "TargetUrl: https://korrow.example/level/5",
                                      "Url: korrow://open?level=5"}));
}

TEST_F(FbSdkTest, TheConsoleScriptsLoginOutcomes) {
  auto& console = app.Module<Stage::Console>();
  Framework::Sdk::RegisterServiceCommands(console, app);
  std::vector<bool> answers;
  fb.Init(nullptr, [&](bool loggedIn) { answers.push_back(loggedIn); });
  // Scripted outcomes are used up in order: the first login takes the failure after two frames,
  // the second the success.
  ASSERT_TRUE(console.Execute("login.fail 2"));
  ASSERT_TRUE(console.Execute("login.ok"));
  fb.Login();
  app.Step(0.1);
  EXPECT_TRUE(answers.empty()) << "the failure was to take two frames";
  app.Step(0.1);
  // Called only once the first login has been answered, so the two outcomes cannot overlap.
  fb.Login();
  Frames();
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));
}

}  // namespace
