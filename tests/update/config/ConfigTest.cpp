// The local configuration from scrambled files, and the update and remote configurations
// fetched over HTTPS from a real nginx whose certificate is trusted only through the CA setting.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>

#include "framework/logging/Debugger.h"
#include "framework/logging/ILogger.h"
#include "stage/net/Network.h"
#include "stage/paths/Paths.h"
#include "stage/time/App.h"
#include "storage/files/FileUtility.h"
#include "tests/support/FaultServer.h"
#include "tests/support/Nginx.h"
#include "update/config/LocalConfigManager.h"
#include "update/config/RemoteConfigManager.h"
#include "update/config/UpdateConfigManager.h"

using namespace Game::Config;
using Framework::Utility::FileUtility;
namespace fs = std::filesystem;

namespace {

using namespace std::chrono_literals;

// Creates the folders first, as a test may write here before anything else has. A failed assertion
// in a helper leaves only the helper: the failure is recorded, but the calling test runs on.
void Scrambled(const fs::path& file, std::string_view text) {
  fs::create_directories(file.parent_path());
  ASSERT_TRUE(FileUtility::SaveBytesToPath({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()},
                                           file.string(), true));
}

// Replaces earlier content. The stream is a temporary, closed at the end of the statement, so the
// whole text is on disk before a request can ask for it.
void Plain(const fs::path& file, std::string_view text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// The error lines the logging facade hands to its logger.
struct ErrorLines final : Framework::Debugger::ILogger {
  std::vector<std::string>& lines;
  explicit ErrorLines(std::vector<std::string>& l) : lines(l) {}
  void Log(std::string msg, std::string, Stage::LogLevel type) override {
    // Other levels are dropped, so tests can count errors without being upset by ordinary log
    // lines.
    if (type == Stage::LogLevel::Error) lines.push_back(std::move(msg));
  }
};

// Gives each test its own folders, app and error list, and steps the clock by hand so that
// time-outs and retries need no real waiting.
struct ConfigTest : ::testing::Test {
  Testing::TempDir dir;
  Stage::Paths paths = Stage::Paths::UnderRoot(dir.path());
  std::unique_ptr<Stage::App> app;
  std::vector<std::string> errors;
  ConfigTest() { Framework::Debugger::Debugger::logger.store(std::make_shared<ErrorLines>(errors)); }
  // The logger refers to the errors member, so it is removed here, before the members are
  // destroyed.
  ~ConfigTest() override { Framework::Debugger::Debugger::logger.store(nullptr); }

  void SetUp() override {
    Stage::Paths::SetCurrent(paths);
    paths.CreateWritableFolders();
    FileUtility::SetRealDirRoot(paths.dataDir.string());
    // Both managers are single instances that outlive a test, so what the previous test loaded has
    // to be dropped.
    UpdateConfigManager::Instance().Release();
    RemoteConfigManager::Instance().Release();
    app = std::make_unique<Stage::App>();
  }
  // Runs before the destructor, so errors logged while the app shuts down still have a logger to
  // go to.
  void TearDown() override { app.reset(); }
  Stage::Network& network() { return app->Module<Stage::Network>(); }
  // Steps frames until done holds and returns whether it did. Each frame first waits up to 2 ms of
  // real time for the network, then moves the app's clock by dt. With dt 0 a request can proceed
  // while its time-out stands still; with 0.1, 5000 frames cover 500 s of app time.
  bool Pump(const std::function<bool()>& done, double dt = 0, int maxFrames = 5000) {
    for (int frame = 0; frame < maxFrames; ++frame) {
      if (done()) return true;
      network().WaitForActivity(2ms);
      app->Step(dt);
    }
    // Looks once more, since the last step may have met the condition.
    return done();
  }
  // Empty means the callback never came, which differs from a reported false, so comparing with
  // true or false also catches a load that hangs.
  std::optional<bool> LoadUpdate() {
    std::optional<bool> result;
    UpdateConfigManager::LoadConfig([&](bool ok) { result = ok; });
    Pump([&] { return result.has_value(); }, 0.1);
    return result;
  }
  std::optional<bool> LoadRemote() {
    std::optional<bool> result;
    RemoteConfigManager::LoadRemoteConfig([&](bool ok) { result = ok; });
    Pump([&] { return result.has_value(); }, 0.1);
    return result;
  }
};

// The first read finds only the copy in the content folder. Once the data folder has one too,
// initializing again takes all three values from there.
TEST_F(ConfigTest, LocalConfigurationPrefersTheDownloadedCopy) {
  Scrambled(paths.contentDir / "config",
            R"({"update_url": "https://cdn.example/game/", "appId": "tiles", "version": "1.0.3"})");
  LocalConfigManager::Initialize();
  EXPECT_EQ(LocalConfigManager::UpdateUrl(), "https://cdn.example/game/");
  EXPECT_EQ(LocalConfigManager::AppId(), "tiles");
  EXPECT_EQ(LocalConfigManager::Version(), "1.0.3");
  Scrambled(paths.dataDir / "config", R"({"update_url": "https://cdn.example/next/", "appId": 7, "version": "1.0.4"})");
  LocalConfigManager::Initialize();
  EXPECT_EQ(LocalConfigManager::UpdateUrl(), "https://cdn.example/next/");
  EXPECT_EQ(LocalConfigManager::AppId(), "7") << "values are taken as text";
  EXPECT_EQ(LocalConfigManager::Version(), "1.0.4");
  EXPECT_TRUE(errors.empty());
}

// The two missing keys log one error each. The unparsable file and then the absent file bring the
// total to 4; no copy exists in the content folder to fall back on.
TEST_F(ConfigTest, LocalConfigurationThatLacksKeysOrCannotBeReadIsLogged) {
  Scrambled(paths.dataDir / "config", R"({"update_url": "https://cdn.example/"})");
  LocalConfigManager::Initialize();
  EXPECT_EQ(LocalConfigManager::UpdateUrl(), "https://cdn.example/");
  EXPECT_EQ(LocalConfigManager::Version(), "");
  EXPECT_EQ(errors.size(), 2u);
  Scrambled(paths.dataDir / "config", "not json");
  LocalConfigManager::Initialize();
  EXPECT_EQ(LocalConfigManager::UpdateUrl(), "") << "nothing stays from the last read";
  fs::remove(paths.dataDir / "config");
  LocalConfigManager::Initialize();
  EXPECT_EQ(errors.size(), 4u);
}

// Server files from nginx over HTTPS.
struct ServerConfigTest : ConfigTest {
  // Shared by the whole suite, so the server starts once. Files written under www therefore remain
  // for later tests, which must write or remove whatever they depend on.
  static inline std::unique_ptr<Testing::TempDir> shared;
  static inline std::optional<Testing::TestCertificates> certificates;
  static inline std::unique_ptr<Testing::NginxServer> https;
  static fs::path www() { return shared->path() / "www"; }

  static void SetUpTestSuite() {
    shared = std::make_unique<Testing::TempDir>();
    fs::create_directories(www());
    certificates = Testing::TestCertificates::Make(shared->path() / "tls");
    // Without certificates no server is started. SetUp then fails each test with an assertion
    // instead of using a null server.
    if (certificates) https = std::make_unique<Testing::NginxServer>(www(), certificates->server);
  }
  static void TearDownTestSuite() {
    // The server stops before the folder it serves from is deleted.
    https.reset();
    shared.reset();
  }
  void SetUp() override {
    ConfigTest::SetUp();
    ASSERT_TRUE(certificates.has_value());
    ASSERT_TRUE(https && https->ok()) << (https ? https->error() : "");
    // Needed for each test, because the setting belongs to the network module of an app that is
    // created anew.
    network().SetExtraCaFile(certificates->caCertificate.string());
    // As the updater forms the addresses from the local configuration.
    Scrambled(paths.contentDir / "config", R"({"update_url": ")" + https->Url("/game/", "localhost") +
                                               R"(", "appId": "tiles", "version": "1.0.3"})");
    LocalConfigManager::Initialize();
    // The update address includes the content version and the remote one does not: /game/1.0.3/
    // against /game/. Both are built from the local configuration, which must be read first.
    UpdateConfigManager::Initialize(LocalConfigManager::UpdateUrl() + LocalConfigManager::Version() + "/");
    RemoteConfigManager::Initialize(LocalConfigManager::UpdateUrl());
  }
};

// The first file has an unknown key and lacks one section: the key is ignored and the section
// reads as empty. The second file shows that a missing checkRes gives false and does not keep the
// true loaded before.
TEST_F(ServerConfigTest, UpdateConfigurationOfTheContentVersion) {
  EXPECT_EQ(UpdateConfigManager::Url(), https->Url("/game/1.0.3/update.json", "localhost"));
  Plain(www() / "game/1.0.3/update.json",
        R"({"mainInfo": {"crc": "0a1b2c3d", "len": 1234}, "configInfo": {"crc": "ffffffff", "len": 80},
            "checkRes": true, "extra": 1})");
  EXPECT_EQ(LoadUpdate(), true);
  EXPECT_EQ(UpdateConfigManager::MainInfo(), (UpdateFileInfo{"0a1b2c3d", 1234}));
  EXPECT_EQ(UpdateConfigManager::ConfigInfo(), (UpdateFileInfo{"ffffffff", 80}));
  EXPECT_EQ(UpdateConfigManager::CfgInfo(), std::nullopt) << "left out: the updater skips data/cfg";
  EXPECT_TRUE(UpdateConfigManager::CheckRes());

  Plain(www() / "game/1.0.3/update.json", R"({"mainInfo": {"crc": "0a1b2c3d", "len": 1}})");
  EXPECT_EQ(LoadUpdate(), true);
  EXPECT_FALSE(UpdateConfigManager::CheckRes()) << "checkRes missing";
}

// Success here means that the text was downloaded, not that it could be mapped. The update
// configuration stays empty because nothing was loaded before, while the remote one keeps its
// earlier values.
TEST_F(ServerConfigTest, TextThatDoesNotMapStillSucceedsAndKeepsWhatWasRead) {
  Plain(www() / "game/1.0.3/update.json", "{\"mainInfo\": 5}");
  EXPECT_EQ(LoadUpdate(), true);
  EXPECT_FALSE(UpdateConfigManager::config().has_value());
  EXPECT_EQ(UpdateConfigManager::MainInfo(), std::nullopt);
  EXPECT_FALSE(UpdateConfigManager::CheckRes());
  EXPECT_EQ(std::count(errors.begin(), errors.end(), "配置格式不正确！"), 1);

  Plain(www() / "game/remote.json", R"({"IsGuidanceScoreOpen": true, "InReview": false})");
  EXPECT_EQ(LoadRemote(), true);
  // The file loaded before it holds the opposite of both absent values, so a reset to those would
  // be noticed.
  Plain(www() / "game/remote.json", "<html>oops</html>");
  EXPECT_EQ(LoadRemote(), true);
  EXPECT_TRUE(RemoteConfigManager::IsGuidanceScoreOpen()) << "the earlier configuration stays";
  EXPECT_FALSE(RemoteConfigManager::InReview());
}

// Before any load InReview is true and IsGuidanceScoreOpen false. The file reverses both, so the
// last two checks cannot pass on the absent values.
TEST_F(ServerConfigTest, RemoteSwitchesAndTheirAbsentValues) {
  EXPECT_EQ(RemoteConfigManager::RemoteUrl(), https->Url("/game/remote.json", "localhost"));
  EXPECT_TRUE(RemoteConfigManager::InReview());
  EXPECT_FALSE(RemoteConfigManager::IsGuidanceScoreOpen());
  Plain(www() / "game/remote.json", R"({"IsGuidanceScoreOpen": true, "InReview": false})");
  EXPECT_EQ(LoadRemote(), true);
  EXPECT_TRUE(RemoteConfigManager::IsGuidanceScoreOpen());
  EXPECT_FALSE(RemoteConfigManager::InReview());
}

TEST_F(ServerConfigTest, WithoutTheCaSettingTheServerIsRefused) {
  Plain(www() / "game/remote.json", R"({"InReview": false})");
  network().SetExtraCaFile("");
  EXPECT_EQ(LoadRemote(), false);
  // The served file says false, so true shows that nothing was taken from the refused server.
  EXPECT_TRUE(RemoteConfigManager::InReview());
  fs::remove(www() / "game/1.0.3/update.json");
  // Trust is restored first, so the failure that follows comes from the missing file and not from
  // the certificate.
  network().SetExtraCaFile(certificates->caCertificate.string());
  EXPECT_EQ(LoadUpdate(), false) << "404 after the retries";
}

// The server accepts requests and never answers, so only the time-outs move things on: 5 s for the
// update and 6 s for the remote configuration, with 3 s between attempts and three attempts in
// all.
TEST_F(ConfigTest, EachManagerWaitsItsOwnTimeOutPerAttempt) {
  Testing::FaultServer server;
  server.Serve("/u/update.json", {.then = Testing::Fault::Stall()});
  server.Serve("/u/remote.json", {.then = Testing::Fault::Stall()});
  UpdateConfigManager::Initialize(server.Url("/u/"));
  RemoteConfigManager::Initialize(server.Url("/u/"));
  struct Case {
    const char* path;
    int timeout;
    std::function<void(std::function<void(bool)>)> load;
  };
  const Case cases[] = {{"/u/update.json", 5, UpdateConfigManager::LoadConfig},
                        {"/u/remote.json", 6, RemoteConfigManager::LoadRemoteConfig}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::optional<bool> result;
    c.load([&](bool ok) { result = ok; });
    // The clock stands still until the request has reached the server, so the times below count
    // from the start of the attempt.
    ASSERT_TRUE(Pump([&] { return server.RequestCount(c.path) == 1; }));
    // For the update configuration 4.9 + 3.0 = 7.9 s, just short of the 5 + 3 = 8 s at which the
    // second attempt is due.
    app->RunFor(c.timeout - 0.1);
    app->RunFor(3.0);
    EXPECT_EQ(server.RequestCount(c.path), 1u) << "still within the first attempt and its wait";
    ASSERT_TRUE(Pump([&] { return server.RequestCount(c.path) == 2; }, 0.05));
    // Passes the second attempt's time-out and the wait after it, with 0.1 s to spare.
    app->RunFor(c.timeout + 3.0 + 0.1);
    ASSERT_TRUE(Pump([&] { return server.RequestCount(c.path) == 3; })) << "the last retry";
    EXPECT_FALSE(result.has_value());
    // No wait follows the last attempt, so the failure is reported as soon as its time-out has
    // passed.
    app->RunFor(c.timeout);
    EXPECT_EQ(result, false);
  }
}

}  // namespace
