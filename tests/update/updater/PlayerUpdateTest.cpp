// The player brings the demo game up to date from a content server at start, as a player
// would see it: shipped content at 1.0.0, the next version on a real nginx over TLS (new
// scripts, a new "config" and "data/cfg", a changed bundle and a new one holding the splash
// scene), and the player started again without the server. Then the same update killed in the
// middle of the bundle batch and started again.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "assets/download/Utility.h"
#include "tests/support/CommandLine.h"
#include "tests/support/Files.h"
#include "tests/support/Nginx.h"
#include "tests/support/Process.h"
#include "tests/support/SomeBytes.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Testing::ReadFile;
using Testing::RunProgram;
using Testing::WriteFile;

// Waiting for another process: wall-clock polls with a cap.
template <class Pred>
bool WaitFor(Pred done, int seconds = 90) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

std::int64_t SizeOf(const fs::path& file) {
  std::error_code missing;
  const auto size = fs::file_size(file, missing);
  return missing ? -1 : static_cast<std::int64_t>(size);
}

class PlayerUpdateTest : public ::testing::Test {
 protected:
  static inline std::unique_ptr<Testing::TempDir> shared;
  static inline std::optional<Testing::TestCertificates> certificates;

  Testing::TempDir dir;
  fs::path shipped = dir / "shipped";
  fs::path www = dir / "www";
  fs::path version = www / "game/1.0.0";
  std::unique_ptr<Testing::NginxServer> server;
  // The files of the update as the server holds them: local path → server file.
  std::vector<std::pair<std::string, fs::path>> updated;

  static void SetUpTestSuite() {
    shared = std::make_unique<Testing::TempDir>();
    certificates = Testing::TestCertificates::Make(shared->path() / "tls");
  }
  static void TearDownTestSuite() { shared.reset(); }

  void SetUp() override {
    ASSERT_TRUE(certificates.has_value());
    ::setenv("KORROW_EXTRA_CA_FILE", certificates->caCertificate.string().c_str(), 1);
  }

  static void Run(const std::vector<std::string>& args) {
    const auto run = RunProgram(CONTENT_TOOL, args);
    ASSERT_EQ(run.status, 0) << run.output;
  }

  // The demo game at 1.0.0 inside the app, the next version on the server.
  void Prepare(Testing::NginxOptions options = {}) {
    options.accessLog = true;
    fs::create_directories(www);
    server = std::make_unique<Testing::NginxServer>(www, certificates->server, options);
    ASSERT_TRUE(server->ok()) << server->error();
    const std::string url = server->Url("/game/", "localhost");

    const fs::path one = dir / "source-1.0.0";
    fs::copy(SOURCE_CONTENT, one, fs::copy_options::recursive);
    Run({"build", one.string(), shipped.string()});
    Run({"scripts", (one / "scripts").string(), shipped.string()});
    Run({"config", (shipped / "config").string(), "--update-url", url, "--app-id", "tiles", "--version", "1.0.0"});
    WriteFile(shipped / "data/cfg", "cfg one");

    const fs::path two = dir / "source-1.0.1";
    fs::copy(one, two, fs::copy_options::recursive);
    auto recipe = nlohmann::json::parse(ReadFile(two / "recipe.json"));
    recipe["version"] = "1.0.1";
    for (auto& bundle : recipe["bundles"])
      if (bundle["name"] == "scenes") bundle["files"] = {"Assets/Scenes/Game.scene.json"};
    recipe["bundles"].push_back({{"name", "news"},
                                 {"files", {"Assets/Scenes/Splash.scene.json", "Assets/Res/4_news/**"}},
                                 {"dependencies", {"basic"}}});
    recipe["patches"][0]["bundles"].push_back("news");
    WriteFile(two / "recipe.json", recipe.dump(2));
    auto splash = nlohmann::json::parse(ReadFile(two / "Assets/Scenes/Splash.scene.json"));
    // First: the scripts start while the scene's later roots are still being made.
    splash["roots"].insert(splash["roots"].begin(), nlohmann::json::object({{"name", "UpdateBanner"}}));
    WriteFile(two / "Assets/Scenes/Splash.scene.json", splash.dump(2));
    WriteFile(two / "Assets/Res/4_news/noise.bin", Testing::SomeBytes(600000, 11));
    const auto level = nlohmann::json::parse(ReadFile(two / "Assets/Res/3_level/1.txt"));
    WriteFile(two / "Assets/Res/3_level/1.txt", level.dump(1));  // the same level, other bytes
    std::string main = ReadFile(two / "scripts/app/main.lua");
    const std::string started = "print(\"[main] scripts started\")";
    ASSERT_NE(main.find(started), std::string::npos);
    main.replace(main.find(started), started.size(),
                 "print(\"[main] scripts two started\")\n"
                 "  print(\"[main] banner \" .. tostring(SceneObject.Find(\"UpdateBanner\") ~= nil))");
    WriteFile(two / "scripts/app/main.lua", main);

    const fs::path built = dir / "build-1.0.1";
    Run({"build", two.string(), built.string()});
    fs::create_directories(version / "Linux");
    fs::copy(built / "server", version / "Linux", fs::copy_options::recursive);
    Run({"scripts", (two / "scripts").string(), version.string()});
    Run({"config", (version / "config").string(), "--update-url", url, "--app-id", "tiles", "--version", "1.0.1"});
    WriteFile(version / "data/cfg", "cfg two");
    Run({"update-json", version.string(), "--check-res"});
    updated = {{"main", version / "main"},
               {"config", version / "config"},
               {"data/cfg", version / "data/cfg"},
               {"Bundles/news", version / "Linux/news"},
               {"Bundles/levels", version / "Linux/levels"},
               {"Bundles/scenes", version / "Linux/scenes"},
               {"Bundles/versions.bundle", version / "Linux/versions.bundle"}};
    for (const auto& [local, file] : updated) ASSERT_TRUE(fs::exists(file)) << file;
  }

  [[nodiscard]] Testing::ChildProcess Start(const fs::path& output) const {
    return Testing::ChildProcess({PLAYER, "--headless", "--no-sound", "--content-dir", shipped.string(), "--data-dir",
                                  (dir / "data").string(), "--cache-dir", (dir / "cache").string()},
                                 output);
  }
  // How many of the update's files are installed, and whether each of those is right.
  [[nodiscard]] int Installed(bool& right) const {
    int n = 0;
    right = true;
    for (const auto& [local, file] : updated) {
      const fs::path at = dir / "data" / local;
      if (!fs::exists(at)) continue;
      ++n;
      right = right && ReadFile(at) == ReadFile(file);
    }
    return n;
  }
  void ExpectEverythingRight() const {
    bool right = false;
    EXPECT_EQ(Installed(right), static_cast<int>(updated.size()));
    EXPECT_TRUE(right);
    EXPECT_FALSE(fs::exists(dir / "data/update.journal"));
  }
  [[nodiscard]] static bool Says(const fs::path& output, std::string_view text) {
    return ReadFile(output).find(text) != std::string::npos;
  }
};

TEST_F(PlayerUpdateTest, ThePlayerRunsTheNewScriptsOnTheNewBundlesAndAgainWithoutTheServer) {
  Prepare();
  const fs::path output = dir / "run.out";
  auto player = Start(output);
  ASSERT_TRUE(WaitFor([&] { return Says(output, "[main] banner") || !player.running(); })) << ReadFile(output);
  ASSERT_TRUE(Says(output, "[main] scripts two started")) << ReadFile(output);
  EXPECT_TRUE(Says(output, "[main] banner true")) << "the splash scene came from the new bundle";
  EXPECT_FALSE(Says(output, "[main] scripts started")) << "the shipped scripts did not run";
  EXPECT_TRUE(Says(output, "<color=yellow>[Updater] 更新完成</color>"));
  ASSERT_EQ(kill(player.pid(), SIGTERM), 0);
  EXPECT_EQ(player.Wait(), 0) << ReadFile(output);
  EXPECT_TRUE(Says(output, "active scene \"Splash\""));
  ExpectEverythingRight();

  // Started again with the content server gone: the update cannot be checked, and the game
  // runs on what the last one installed.
  server.reset();
  const fs::path offline = dir / "offline.out";
  player = Start(offline);
  ASSERT_TRUE(WaitFor([&] { return Says(offline, "[main] banner") || !player.running(); })) << ReadFile(offline);
  EXPECT_TRUE(Says(offline, "没有读取到 update.json 配置，取消更新")) << ReadFile(offline);
  EXPECT_TRUE(Says(offline, "[main] scripts two started")) << ReadFile(offline);
  EXPECT_TRUE(Says(offline, "[main] banner true")) << "the splash scene came from the installed bundle";
  ASSERT_EQ(kill(player.pid(), SIGTERM), 0);
  EXPECT_EQ(player.Wait(), 0) << ReadFile(offline);
  EXPECT_TRUE(Says(offline, "active scene \"Splash\""));
  ExpectEverythingRight();
}

TEST_F(PlayerUpdateTest, KilledInTheBundleBatchItResumesByByteRangeAtTheNextStart) {
  // The big new bundle trickles in: a few seconds, well inside the watchdog's thirty.
  Prepare({.slowPrefix = "/game/1.0.0/Linux/news", .rate = "120k"});
  const fs::path partial = dir / "cache" / hoard::Utility::GetCRC32Hash(ReadFile(version / "Linux/news"));
  const fs::path first = dir / "first.out";
  auto player = Start(first);
  bool mixed = false;
  ASSERT_TRUE(WaitFor([&] {
    bool right = false;
    mixed = mixed || Installed(right) > 0;
    return SizeOf(partial) > 100000 || !player.running();
  })) << ReadFile(first);
  ASSERT_EQ(kill(player.pid(), SIGKILL), 0);
  EXPECT_EQ(player.Wait(), -1);
  EXPECT_FALSE(mixed) << "nothing was installed while the batch ran";
  bool right = false;
  EXPECT_EQ(Installed(right), 0) << "the shipped version, whole";
  const std::int64_t held = SizeOf(partial);
  ASSERT_GT(held, 100000);
  ASSERT_LT(held, SizeOf(version / "Linux/news"));

  const fs::path second = dir / "second.out";
  player = Start(second);
  ASSERT_TRUE(WaitFor([&] {
    // Once anything is there, the whole update is there.
    bool whole = false;
    const int n = Installed(whole);
    if (n > 0 && (n < static_cast<int>(updated.size()) || !whole)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));  // an installation under way
      mixed = mixed || Installed(whole) != static_cast<int>(updated.size()) || !whole;
    }
    return Says(second, "[main] banner") || !player.running();
  })) << ReadFile(second);
  ASSERT_TRUE(Says(second, "[main] scripts two started")) << ReadFile(second);
  EXPECT_FALSE(mixed);
  ASSERT_EQ(kill(player.pid(), SIGTERM), 0);
  EXPECT_EQ(player.Wait(), 0);
  ExpectEverythingRight();
  const std::string answers = server->accessLog();
  EXPECT_NE(answers.find("/game/1.0.0/Linux/news \"bytes=" + std::to_string(held) + "-\" 206"), std::string::npos)
      << answers;
}

}  // namespace
