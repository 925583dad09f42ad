/*
 * Builds a small content package with one scene bundle, opens a start scene written as JSON, and
 * checks that the component in it brings up the asset service and moves on to the Splash scene, or
 * stays where it is when that fails. The delay tests start the service by hand instead. The
 * content has to be built before the service starts, since it is read from there. Loading is
 * spread over frames, so the tests run frames until a condition holds. The debugger's logger and
 * redirect are process-wide, so teardown switches them off.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <thread>

#include "apps/content/ContentBuild.h"
#include "assets/service/AssetService.h"
#include "assets/service/Assets.h"
#include "assets/service/HoardInitializer.h"
#include "framework/bootstrap/BootstrapTypes.h"
#include "framework/bootstrap/SceneLoaderBehaviour.h"
#include "framework/logging/Debugger.h"
#include "stage/log/Log.h"
#include "stage/paths/Paths.h"
#include "stage/prefs/Prefs.h"
#include "stage/scene/ObjectFile.h"
#include "tests/support/ContentAppFixture.h"
#include "tests/support/Files.h"

namespace fs = std::filesystem;

namespace {

class BootstrapTest : public Testing::ContentAppFixture {
 protected:
  void SetUp() override {
    ContentAppFixture::SetUp();
    Game::RegisterBootstrapTypes();
    const fs::path source = dir / "source";
    Testing::WriteFile(source / "recipe.json", R"({"bundles": [{"name": "scenes", "files": ["Assets/Scenes/*"]}]})");
    Testing::WriteFile(source / "Assets/Scenes/Splash.scene.json", R"({"roots": [{"name": "SplashMarker"}]})");
    ASSERT_EQ(Content::BuildContent({source, paths.contentDir, {}}).error, "");
  }
  void TearDown() override {
    ContentAppFixture::TearDown();
    Framework::Debugger::Debugger::RedirectStageLog(false);
    Framework::Debugger::Debugger::logger.store(nullptr);
  }

  // Loads the given JSON as the scene Boot within a single step of no time. A failed assertion
  // here ends only this helper, not the calling test.
  void OpenFirstScene(std::string_view text) {
    const fs::path file = dir / "Boot.scene.json";
    Testing::WriteFile(file, text);
    auto op = app->scenes().LoadScene("Boot", file.string(), Stage::SceneFileSource(file.string()));
    app->Step(0);
    ASSERT_EQ(op->error, "");
  }

  bool ReachesSplash() {
    return RunUntil([] { return Stage::Scenes().activeScene().name() == "Splash"; });
  }
};

TEST_F(BootstrapTest, FirstSceneReachesTheSplashSceneFromItsBundle) {
  OpenFirstScene(R"({"roots": [{"name": "Init", "components": [{"type": "Game.Initializer",
      "fields": {"splashScene": "Assets/Scenes/Splash", "targetFrameRate": 45}}]}]})");
  ASSERT_TRUE(ReachesSplash());
  EXPECT_NE(Stage::SceneObject::Find("SplashMarker"), nullptr);
  EXPECT_EQ(Stage::Time::targetFrameRate(), 45);
  EXPECT_NE(Stage::SceneObject::Find("Assets"), nullptr) << "the service's object survives the scene change";

  auto logger = Framework::Debugger::Debugger::logger.load();
  ASSERT_TRUE(logger);
  // Both owners have to let go, the local copy first and then the stored one; the lines are read
  // from disk only after that.
  logger.reset();
  Framework::Debugger::Debugger::logger.store(nullptr);  // closes and flushes the file
  std::ifstream in(paths.dataDir / "Logs/log");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // Each line carries a prefix ending in the six characters of the separator; what follows it is
    // compared, and a line without one is taken whole.
    const auto text = line.find(" ||...");
    lines.push_back(text == std::string::npos ? line : line.substr(text + 6));
  }
  const std::vector<std::string> expected = {"App start ============================>",
                                             "original version : 1.0.0",
                                             "game quality  2",
                                             "support opengles 3.0 : False",
                                             "support GPU Instancing===>False",
                                             "Screen Safe Area ======> (x:0.00, y:0.00, width:720.00, height:1280.00)"};
  // Two lines beyond the expected six are read by index below, so their presence is asserted
  // first.
  ASSERT_GE(lines.size(), expected.size() + 2);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6), expected);
  // The machine's figures and its score: drawing in software, it is a low-end device.
  EXPECT_EQ(lines[6].rfind("hardware ======> gpuDeviceType = Null,", 0), 0u) << lines[6];
  EXPECT_NE(lines[7].find(" socre = "), std::string::npos) << lines[7];
  EXPECT_NE(lines[7].find(",lev = LOW"), std::string::npos) << lines[7];
}

TEST_F(BootstrapTest, FailedInitialisationStaysOnTheFirstScene) {
  fs::remove(paths.contentDir / "Bundles/versions.bundle");
  OpenFirstScene(R"({"roots": [{"name": "Init", "components": [{"type": "Game.Initializer",
      "fields": {"splashScene": "Assets/Scenes/Splash"}}]}]})");
  ASSERT_TRUE(RunUntil([&] { return log.Has("资源管理器初始化失败，错误消息"); }));
  // Ten more frames give a late scene change time to show itself.
  app->RunFrames(10);
  EXPECT_EQ(Stage::Scenes().activeScene().name(), "Boot");
  EXPECT_TRUE(hoard::Assets::Service().LoadingScenes.empty());
}

TEST_F(BootstrapTest, EmptySplashNameAsksForTheSuffixAlone) {
  OpenFirstScene(R"({"roots": [{"name": "Init", "components": [{"type": "Game.Initializer"}]}]})");
  ASSERT_TRUE(RunUntil([] { return hoard::Assets::Service()._runningScene != nullptr; }));
  // No splash name is given, so only the added suffix is left of the requested scene's name.
  EXPECT_EQ(hoard::Assets::Service()._runningScene->name, ".scene.json");
}

TEST_F(BootstrapTest, AssetPackageInitializerFindsSplashThroughItsSearchFolders) {
  OpenFirstScene(R"({"roots": [{"name": "Init", "components": [{"type": "hoard.Initializer",
      "fields": {"splash": true, "searchPaths": ["Assets/Scenes"]}}]}]})");
  ASSERT_TRUE(ReachesSplash());
  EXPECT_NE(Stage::SceneObject::Find("Init"), nullptr) << "kept alive across the scene load";
}

struct DelayCase {
  // In seconds; zero and below ask for the scene in the first frame.
  float delay;
  int framesBefore;  // frames at 0.1 s with no request yet
};

class SceneLoaderTest : public BootstrapTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(SceneLoaderTest, LoadsAtOnceOrAfterItsDelay) {
  hoard::Assets::searchPaths() = {"Assets/Scenes"};
  // Empty until the callback has run, which is how the wait tells a finished start from a pending
  // one.
  std::optional<std::string> ready;
  hoard::Assets::Initialize([&](const std::string& e) { ready = e; });
  ASSERT_TRUE(RunUntil([&] { return ready.has_value(); }));
  auto& loader = Stage::SceneObject::Create("Loader").AddComponent<Game::Gadget::SceneLoaderBehaviour>();
  loader.scene = "Assets/Scenes/Splash.scene.json";
  loader.delay = GetParam().delay;
  auto requested = [] { return hoard::Assets::Service()._runningScene != nullptr; };
  // For a delay of 1.5 that is 15 frames of 0.1 s without a request, and the frame after the loop,
  // the 16th, makes it.
  for (int i = 0; i < GetParam().framesBefore; ++i) {
    app->Step(0.1);
    EXPECT_FALSE(requested()) << "frame " << i;
  }
  app->Step(0.1);
  EXPECT_TRUE(requested());
  EXPECT_TRUE(ReachesSplash());
}

INSTANTIATE_TEST_SUITE_P(Delays, SceneLoaderTest,
                         ::testing::Values(DelayCase{0, 0}, DelayCase{-1, 0}, DelayCase{1.5f, 15}));

TEST_F(BootstrapTest, DevelopmentEntryStartsTheServiceInDevelopmentMode) {
  // The loader hook is set before the scene opens, since the entry starts with the scene.
  hoard::Assets::versionsLoader() = [] { return hoard::Versions{}; };
  OpenFirstScene(R"({"roots": [{"name": "Dev", "components": [{"type": "Game.Korrow.Startup"}]}]})");
  ASSERT_TRUE(RunUntil([&] { return log.Has("可以开始了"); }));
  EXPECT_TRUE(hoard::Assets::development());
}

}  // namespace
