// Sign-in over its stand-in: the start-up check for every credential state, Initialize before
// and after it, quick and full sign-in with the stored values, a single login report, the
// revocation notice, an unsupported platform, and the authorization code kept out of the log
// in a file only the user may read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "sdk/AppleDataUtil.h"
#include "sdk/AppleManager.h"
#include "sdk/ServiceCommands.h"
#include "stage/console/Console.h"
#include "stage/core/Destroy.h"
#include "stage/core/SceneObject.h"
#include "stage/paths/Paths.h"
#include "stage/prefs/Prefs.h"
#include "stage/services/SignInService.h"
#include "stage/time/App.h"
#include "tests/support/DebuggerToLog.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

using Framework::Sdk::AppleDataUtil;
using Framework::Sdk::AppleManager;
using Stage::Services::CredentialState;
using Stage::Services::Result;
using Stage::Services::SignInService;
using Answers = std::vector<std::pair<bool, bool>>;

// Tests the sign-in manager against a simulated platform service, with preferences and the
// credential file kept below a temporary folder. A test stores a user or not, creates the manager,
// and steps frames to let its start-up check and the sign-in requests finish; answers are
// collected in vectors by the callbacks given to Initialize and SignInWithApple. Whether
// Initialize is called before or after those first frames decides if its answer waits or comes at
// once. The stored user is shared state, so tests with several cases wipe it at the start of each.
class AppleManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Closed before the paths move, and again in TearDown before they move back, so a store opened
    // under one root is not carried over to the other.
    Stage::Prefs::CloseShared();
    Stage::Paths::SetCurrent(Stage::Paths::UnderRoot(temp.path()));
  }
  void TearDown() override {
    Stage::Prefs::CloseShared();
    Stage::Paths::SetCurrent(previous);
  }
  // A stored user from an earlier run.
  void StoreUser() {
    // Uses the platform's own account id, so the stored user is the one the service knows; the
    // name differs from the account's, which tells the two sources apart.
    Stage::Services::Credential credential;
    credential.user = platform.account.user;
    credential.authorizationCode = {'c', 'o', 'd', 'e'};
    credential.fullName = Stage::Services::PersonName{"Ann", "Lee"};
    AppleDataUtil::Initialize(credential.user, &credential, true);
  }
  // Only creates the component. The start-up check runs in the frames after it, so a stored user
  // or platform setting must be in place before this call.
  AppleManager& Make() {
    auto& manager = Stage::SceneObject::Create("Apple").AddComponent<AppleManager>();
    return manager;
  }
  void Frames(int count = 3) {
    for (int i = 0; i < count; ++i) app.Step(0.1);
  }
  // Everything the log said, for the code that must not be in it.
  bool LogMentions(std::string_view text) const { return log.Has(text); }

  // Remembers the paths before SetUp replaces them, since members are initialised before SetUp
  // runs.
  Stage::Paths previous = Stage::Paths::Current();
  Testing::TempDir temp;
  Stage::App app;
  SignInService& platform = app.Module<SignInService>();
  Testing::LogCapture log{Testing::LogCapture::Echo::Quiet};
  Testing::DebuggerToLog forward;
};

TEST_F(AppleManagerTest, TheStartupCheckAnswersForEveryCredentialState) {
  struct Case {
    const char* what;
    bool stored;
    std::optional<CredentialState> state;  // none: the request fails
    Answers answers;
    bool userKept;
  };
  // Only a revoked or unknown user is forgotten. A failed request answers as not signed in but
  // keeps the user, and a transferred one gives no answer at all.
  const Case cases[] = {
      {"authorised", true, CredentialState::Authorized, {{true, true}}, true},
      {"revoked", true, CredentialState::Revoked, {{true, false}}, false},
      {"not found", true, CredentialState::NotFound, {{true, false}}, false},
      {"transferred", true, CredentialState::Transferred, {}, true},
      {"an error", true, std::nullopt, {{true, false}}, true},
      {"first run", false, CredentialState::Authorized, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both calls are needed: the authorization code is kept in a file of its own, which wiping the
    // preferences does not touch.
    Stage::Prefs::Shared().DeleteAll();
    AppleDataUtil::DeleteAuthorizationCode();
    if (c.stored) StoreUser();
    if (c.state)
      platform.state = *c.state;
    else
      platform.script.Push("state", {.result = Result::Fail, .error = "no network"});
    // The service counts over all cases, so the check below compares with this start value.
    const auto requests = platform.stateRequests().size();
    Answers answers;
    auto& manager = Make();
    // Called before any frame has passed, so the answer has to wait for the check.
    manager.Initialize([&](bool ready, bool signedIn) { answers.emplace_back(ready, signedIn); }, nullptr);
    Frames();
    EXPECT_TRUE(manager.initialized());
    // Without a stored user there is nothing to ask about, so the first run sends no request.
    EXPECT_EQ(platform.stateRequests().size(), requests + (c.stored ? 1 : 0));
    EXPECT_EQ(answers, c.answers);
    EXPECT_EQ(AppleDataUtil::HasAppleUserId(), c.userKept);
    EXPECT_EQ(AppleDataUtil::HasAuthorizationCode(), c.userKept);
    if (c.stored) {
      EXPECT_EQ(manager.UserName(), "Ann Lee") << "the name stays";
    }
    if (!c.state) {
      EXPECT_TRUE(log.Has("Error while trying to get credential state Failed no network"));
    }
    // The next case makes its own manager, so this one is removed and given a frame to go.
    Stage::Destroy(manager.sceneObject());
    Frames(1);
  }
}

TEST_F(AppleManagerTest, InitializeAfterTheCheckAnswersAtOnce) {
  StoreUser();
  auto& manager = Make();
  // The check is over before Initialize is first called; the answers below arrive without a
  // further frame.
  Frames();
  Answers answers;
  manager.Initialize([&](bool ready, bool signedIn) { answers.emplace_back(ready, signedIn); }, nullptr);
  EXPECT_EQ(answers, (Answers{{true, true}}));
  // Forgets the sign-in but not the name, so the same manager now answers ready and not signed in.
  manager.ClearCache();
  manager.Initialize([&](bool ready, bool signedIn) { answers.emplace_back(ready, signedIn); }, nullptr);
  EXPECT_EQ(answers, (Answers{{true, true}, {true, false}}));
  EXPECT_EQ(manager.UserName(), "Ann Lee");
}

TEST_F(AppleManagerTest, AnUnsupportedPlatformAnswersFalseBeforeAndAfterTheCheck) {
  // Set before the manager exists, so its check already finds the platform unsupported.
  platform.supported = false;
  Answers before, after;
  auto& manager = Make();
  manager.Initialize([&](bool ready, bool signedIn) { before.emplace_back(ready, signedIn); }, nullptr);
  Frames();
  EXPECT_EQ(before, (Answers{{false, false}}));
  EXPECT_FALSE(manager.initialized());
  // After a check that found no client, the answer comes at once instead of never.
  manager.Initialize([&](bool ready, bool signedIn) { after.emplace_back(ready, signedIn); }, nullptr);
  EXPECT_EQ(after, (Answers{{false, false}}));

  std::vector<bool> signIn;
  manager.SignInWithApple([&](bool ok) { signIn.push_back(ok); });
  // Refused within the call, and no quick login is tried.
  EXPECT_EQ(signIn, std::vector<bool>{false});
  EXPECT_TRUE(log.Has("不支持苹果登录"));
  EXPECT_EQ(platform.quickLogins(), 0);
}

TEST_F(AppleManagerTest, SignInReportsTheLoginOnceWhateverPathItTakes) {
  struct Case {
    const char* what;
    Result quick, full;
    std::vector<bool> login;
    int fullLogins;
    // Only a successful full sign-in delivers a name; a quick login gives user and code alone.
    bool named;
  };
  const Case cases[] = {
      {"quick login", Result::Succeed, Result::Succeed, {true}, 0, false},
      {"full sign-in after a failed quick login", Result::Fail, Result::Succeed, {true}, 1, true},
      {"full sign-in cancelled", Result::Fail, Result::Cancel, {false}, 1, false},
      {"full sign-in failed", Result::Cancel, Result::Fail, {false}, 1, false},
  };
  auto& manager = Make();
  Frames();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Wiped so that the user, code and name checked below cannot be left over from the case
    // before.
    Stage::Prefs::Shared().DeleteAll();
    AppleDataUtil::DeleteAuthorizationCode();
    platform.script.Push("quick", {.result = c.quick});
    // Scripted only where a full sign-in is expected. An entry nobody takes would wait in the
    // queue and answer a later case.
    if (c.fullLogins > 0) platform.script.Push("login", {.result = c.full});
    std::vector<bool> login, callback;
    // Registered anew each time, because the list it writes to lives for one pass of the loop
    // only.
    manager.Initialize(nullptr, [&](bool ok) { login.push_back(ok); });
    const int fullBefore = platform.fullLogins();
    manager.SignInWithApple([&](bool ok) { callback.push_back(ok); });
    Frames(4);
    // The general login callback and the one given to this sign-in must each be told exactly once,
    // also when the quick attempt fails first.
    EXPECT_EQ(login, c.login);
    EXPECT_EQ(callback, c.login);
    EXPECT_EQ(platform.fullLogins() - fullBefore, c.fullLogins);
    const bool signedIn = c.login.front();
    EXPECT_EQ(manager.UserId(), signedIn ? platform.account.user : "");
    EXPECT_EQ(manager.Code(), signedIn ? platform.account.authorizationCode : "");
    EXPECT_EQ(manager.UserName(), c.named ? "Test Player" : "");
    if (c.quick != Result::Succeed) {
      EXPECT_TRUE(log.Has("Quick Login Failed "));
    }
  }
}

TEST_F(AppleManagerTest, ARevocationForgetsTheUserButNotTheName) {
  StoreUser();
  auto& manager = Make();
  Answers answers;
  manager.Initialize([&](bool ready, bool signedIn) { answers.emplace_back(ready, signedIn); }, nullptr);
  Frames();
  auto& console = app.Module<Stage::Console>();
  Framework::Sdk::RegisterServiceCommands(console, app);
  // The words after the command name form the reason, which arrives whole in the log line checked
  // below.
  ASSERT_TRUE(console.Execute("apple.revoke the user said no"));
  Frames();
  EXPECT_TRUE(log.Has("接收到撤销回调 the user said no"));
  // The notice answers through the callback given to Initialize, so the second entry follows the
  // first from the start-up check.
  EXPECT_EQ(answers, (Answers{{true, true}, {true, false}}));
  EXPECT_FALSE(AppleDataUtil::HasAppleUserId());
  EXPECT_FALSE(AppleDataUtil::HasAuthorizationCode());
  EXPECT_EQ(manager.UserName(), "Ann Lee");
}

TEST_F(AppleManagerTest, TheCodeIsReadableOnlyByTheUserAndNeverLogged) {
  // A distinctive value, so that finding it in the log could only mean the code was written there.
  platform.account.authorizationCode = "secret-code-4711";
  auto& manager = Make();
  Frames();
  // Makes the quick login fail, so the code arrives through the full sign-in.
  platform.script.Push("quick", {.result = Result::Fail});
  // A null callback is accepted; the sign-in still completes and stores the code.
  manager.SignInWithApple(nullptr);
  Frames(4);
  ASSERT_EQ(manager.Code(), "secret-code-4711");
  // The `struct` is needed because stat is also the name of the function called below.
  struct stat folder {
  }, file{};
  ASSERT_EQ(::stat(AppleDataUtil::CredentialFolder().c_str(), &folder), 0);
  ASSERT_EQ(::stat((AppleDataUtil::CredentialFolder() / "AuthorizationCode").c_str(), &file), 0);
  // The mask removes the file type bits and keeps the permissions: a folder's 040700 becomes 0700,
  // access for the owner alone.
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  EXPECT_EQ(file.st_mode & 0777, 0600u);
  EXPECT_FALSE(LogMentions("secret-code-4711"));
  // Not in the preference store either.
  EXPECT_FALSE(Stage::Prefs::Shared().HasKey("AuthorizationCode"));
}

}  // namespace
