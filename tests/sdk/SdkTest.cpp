// The platform services over the analytics and messaging stand-in: nothing is sent before
// the dependency check completes on its worker, events carry the script's string pairs, a
// failed check leaves the services off, and the device answers in small JSON texts.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <vector>

#include "framework/logging/Debugger.h"
#include "sdk/DeviceUtil.h"
#include "sdk/FirebaseSdk.h"
#include "sdk/GameSdk.h"
#include "sdk/iOSComment.h"
#include "stage/lua/State.h"
#include "stage/services/Analytics.h"
#include "stage/time/App.h"

namespace {

using Framework::Sdk::FirebaseSdk;
using Framework::Sdk::GameSdk;
using Stage::Services::AnalyticsParameter;
using Stage::Services::AnalyticsService;
using Stage::Services::DependencyStatus;

struct Captured {
  std::string text;
  Stage::LogLevel level;
};

// Collects log lines for the tests. The dependency check completes on a worker thread, so a line
// may arrive while the test thread reads; both sides take the mutex.
class Capture : public Framework::Debugger::ILogger {
 public:
  void Log(std::string msg, std::string /*stack*/, Stage::LogLevel type) override {
    std::lock_guard lock(mutex);
    lines.push_back({std::move(msg), type});
  }
  // Returns a copy, so the caller can walk the lines without holding the lock.
  std::vector<Captured> Lines() {
    std::lock_guard lock(mutex);
    return lines;
  }
  std::mutex mutex;
  std::vector<Captured> lines;
};

// Runs the shared SDK instances against a fresh analytics service for each test, with the
// process-wide logger pointed at a capture of its own.
class SdkTest : public ::testing::Test {
 protected:
  void SetUp() override { Framework::Debugger::Debugger::logger.store(capture); }
  void TearDown() override {
    // A held check completes only once it is released, so releasing comes before waiting, even for
    // a test that stopped halfway. The worker is then done before the SDK is released and the
    // logger taken away.
    service.ReleaseDependencyCheck();
    service.WaitForDependencyCheck();
    FirebaseSdk::Instance().Release();
    Framework::Debugger::Debugger::logger.store(nullptr);
  }
  // Starts the services and lets the check complete with `status`.
  void StartReady(DependencyStatus status = DependencyStatus::Available) {
    // The status must be set before Init, because Init starts the check that reports it. After the
    // wait, isInit has its final value.
    service.SetDependencyStatus(status);
    GameSdk::Instance().Init("GameManager");
    service.WaitForDependencyCheck();
  }
  // Takes the text of a Lua table and assigns it to the global `att`, so each call replaces the
  // table of the one before.
  Stage::Lua::Table Pairs(const char* code) {
    EXPECT_TRUE(lua.Run(std::string("att = ") + code)) << lua.lastError();
    return lua.Globals().GetTable("att");
  }

  Stage::App app;
  AnalyticsService& service = app.Module<AnalyticsService>();
  std::shared_ptr<Capture> capture = std::make_shared<Capture>();
  Stage::Lua::State lua;
};

TEST_F(SdkTest, EventsAreDroppedUntilTheCheckCompletesOnItsWorker) {
  // Without the hold the worker could finish before the early calls below, and they would be sent
  // or dropped by chance.
  service.HoldDependencyCheck(true);
  GameSdk::Instance().Init("GameManager");
  EXPECT_EQ(service.checksStarted(), 1);
  const auto att = Pairs("{ level = '3' }");
  FirebaseSdk::Instance().SendLogEvent("level_start", att, 1);
  FirebaseSdk::Instance().CrashlyticsLog("early line");
  EXPECT_FALSE(FirebaseSdk::Instance().isInit());
  EXPECT_EQ(FirebaseSdk::Instance().defaultApp(), nullptr);

  service.ReleaseDependencyCheck();
  service.WaitForDependencyCheck();
  ASSERT_TRUE(FirebaseSdk::Instance().isInit());
  EXPECT_EQ(FirebaseSdk::Instance().defaultApp(), service.DefaultInstance());
  FirebaseSdk::Instance().SendLogEvent("level_start", att, 1);
  FirebaseSdk::Instance().CrashlyticsLog("late line");

  const auto events = service.events();
  // One event and not two: what was sent before the check completed is dropped, not kept for
  // later.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "level_start");
  EXPECT_EQ(events[0].parameters, (std::vector<AnalyticsParameter>{{"level", "3"}}));
  EXPECT_EQ(service.crashLog(), std::vector<std::string>{"late line"});
}

TEST_F(SdkTest, AnEventCarriesTheStringPairsInTheTablesOrder) {
  StartReady();
  // Two of the four entries count: [1] has no string key and stars has no string value. Lua leaves
  // the order of pairs() open, so the script records it in `order` from the very table that is
  // sent.
  ASSERT_TRUE(lua.Run(R"(
    att = { level = "12", result = "win", [1] = "array part", stars = 3 }
    order = {}
    for k, v in pairs(att) do
      if type(k) == "string" and type(v) == "string" then order[#order + 1] = k end
    end
  )"));
  const auto att = lua.Globals().GetTable("att");
  struct Case {
    int length;
    std::size_t expected;
  };
  // The length is an upper limit: 1 stops after the first pair, 5 still gives the two there are,
  // and 0 sends the event with no parameters.
  for (const Case c : {Case{2, 2}, Case{1, 1}, Case{5, 2}, Case{0, 0}}) {
    FirebaseSdk::Instance().SendLogEvent("level_end", att, c.length);
    const auto event = service.events().back();
    ASSERT_EQ(event.parameters.size(), c.expected) << "length " << c.length;
    for (std::size_t i = 0; i < event.parameters.size(); ++i) {
      // Lua lists count from 1, so parameter 0 is compared with order[1].
      ASSERT_TRUE(lua.Run("probe = order[" + std::to_string(i + 1) + "]"));
      EXPECT_EQ(event.parameters[i].name, lua.GetGlobal<std::string>("probe").value_or("?"));
      EXPECT_EQ(event.parameters[i].value, event.parameters[i].name == "level" ? "12" : "win");
    }
  }
  EXPECT_EQ(service.events().size(), 4u);
}

TEST_F(SdkTest, AFailedCheckLogsTheStatusAndLeavesEveryServiceOff) {
  StartReady(DependencyStatus::UnavailableMissing);
  EXPECT_FALSE(FirebaseSdk::Instance().isInit());
  FirebaseSdk::Instance().CrashlyticsLog("ignored");
  FirebaseSdk::Instance().SendLogEvent("ignored", Pairs("{ a = 'b' }"), 1);
  EXPECT_TRUE(service.crashLog().empty());
  EXPECT_TRUE(service.events().empty());
  // The messaging handlers are added only after a successful check; the next test finds one of
  // each.
  EXPECT_EQ(service.tokenHandlers(), 0u);
  bool logged = false;
  for (const auto& l : capture->Lines())
    logged = logged || (l.level == Stage::LogLevel::Error &&
                        l.text == "Could not resolve all Firebase dependencies: UnavailableMissing");
  EXPECT_TRUE(logged);
}

TEST_F(SdkTest, MessagingHandlersLogTheSenderButNeverTheToken) {
  StartReady();
  EXPECT_EQ(service.tokenHandlers(), 1u);
  EXPECT_EQ(service.messageHandlers(), 1u);
  service.ReceiveToken("device-token-secret");
  service.ReceiveMessage("sender-42");
  std::vector<std::string> texts;
  for (const auto& l : capture->Lines()) texts.push_back(l.text);
  // Comparing the whole list shows two things: the token's line ends after its colon and space,
  // and a successful start logs nothing else.
  EXPECT_EQ(texts,
            (std::vector<std::string>{"Received Registration Token: ", "Received a new message from: sender-42"}));
}

TEST_F(SdkTest, CollectionSwitchesTurnAllThreeTogether) {
  // No check has run here, so the switches work without one. Turning them off first and then on
  // makes both directions visible whatever the starting values were.
  FirebaseSdk::Instance().SetFirebaseEnable(false);
  EXPECT_FALSE(service.analyticsCollectionEnabled());
  EXPECT_FALSE(service.crashCollectionEnabled());
  EXPECT_FALSE(service.tokenRegistrationOnInitEnabled());
  FirebaseSdk::Instance().SetFirebaseEnable(true);
  EXPECT_TRUE(service.analyticsCollectionEnabled() && service.crashCollectionEnabled() &&
              service.tokenRegistrationOnInitEnabled());
}

// ordered_json keeps the keys as the text has them; plain json would sort them, and the order
// checks below would prove nothing.
std::vector<std::string> Keys(const nlohmann::ordered_json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

TEST_F(SdkTest, DeviceTextsAreSmallJsonObjectsWithTheirKeysInOrder) {
  const auto os = nlohmann::ordered_json::parse(GameSdk::Instance().GetOsInfo());
  EXPECT_EQ(Keys(os), (std::vector<std::string>{"deviceId", "macAddress", "platform"}));
  // One 32-character id stands in both fields.
  EXPECT_EQ(os["deviceId"], os["macAddress"]);
  EXPECT_EQ(os["deviceId"].get<std::string>().size(), 32u);
  EXPECT_EQ(os["platform"], "Android");
  EXPECT_EQ(GameSdk::Instance().GetOsInfo(), GameSdk::Instance().GetOsInfo());  // stable

  const auto machine = nlohmann::ordered_json::parse(GameSdk::Instance().GetMachineInformation());
  EXPECT_EQ(Keys(machine), (std::vector<std::string>{"deviceName", "deviceType", "deviceVersion"}));
  // Reading the value as a string throws for any other type, so this checks the type as well as
  // the content.
  for (const auto& [key, value] : machine.items()) EXPECT_FALSE(value.get<std::string>().empty()) << key;

  const auto desktop = Framework::Utility::DeviceUtil::GetInfo();
  EXPECT_EQ(desktop.deviceId, desktop.macAddress);
  // The desktop figures name their platform "pc", while the text from GameSdk above says "Android"
  // in the same build.
  EXPECT_EQ(desktop.platform, "pc");
  Framework::Sdk::iOSComment::CallInAppScore("id");  // nothing to ask in this build
  Framework::Sdk::iOSComment::GotoComment("id");
}

}  // namespace
