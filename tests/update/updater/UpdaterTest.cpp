// The updater against a real nginx over TLS: a whole update installed at once, every way it
// gives up with its message, the watchdog on the manual clock at each step, a cancelled bundle
// batch that installs nothing and resumes at the next start, and which content files it fetches.
#include <gtest/gtest.h>

#include <sstream>

#include "assets/download/NetworkMonitor.h"
#include "stage/prefs/Prefs.h"
#include "stage/time/Time.h"
#include "storage/files/FileUtility.h"
#include "tests/update/updater/UpdaterFixture.h"
#include "update/updater/InstallJournal.h"

namespace UpdaterTest {
namespace {

using Game::UpdateStatus;
using hoard::Assets;

using UpdaterTest = UpdaterFixture;

TEST_F(UpdaterTest, AWholeUpdateIsInstalledTogetherAndTheNextSceneLoadsOnce) {
  PutVersion2OnServer();
  AddUpdater();
  std::vector<float> progress;
  std::vector<UpdateStatus> steps;
  bool placedEarly = false;
  ASSERT_TRUE(Pump(
      [&] {
        if (updater->progress() != (progress.empty() ? -1.0f : progress.back()))
          progress.push_back(updater->progress());
        if (steps.empty() || steps.back() != updater->status()) steps.push_back(updater->status());
        if (!updater->finished() && (fs::exists(Data("main")) || fs::exists(Bundle("news")))) placedEarly = true;
        return updater->finished();
      },
      0.05));
  EXPECT_FALSE(updater->cancelled());
  EXPECT_FALSE(placedEarly) << "nothing goes into place before the last bundle is verified";
  EXPECT_EQ(Said("更新完成"), 1);
  EXPECT_EQ(Said("开始下载更新"), 1);
  EXPECT_EQ(steps, (std::vector<UpdateStatus>{UpdateStatus::None, UpdateStatus::CheckUpdateConfig,
                                              UpdateStatus::DownloadUpdate, UpdateStatus::CheckVersion,
                                              UpdateStatus::DownloadFiles}));
  ASSERT_GE(progress.size(), 4u);
  EXPECT_FLOAT_EQ(progress[0], 0.0f) << "before its first frame";
  EXPECT_FLOAT_EQ(progress[1], 0.1f);
  EXPECT_NE(std::find(progress.begin(), progress.end(), 0.4f), progress.end());
  EXPECT_FLOAT_EQ(progress.back(), 1.0f);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << "the bar never goes back";

  for (const char* file : {"main", "config", "data/cfg"}) {
    EXPECT_EQ(ReadFile(Data(file)), ReadFile(version / file)) << file;
    EXPECT_EQ(Stage::Prefs::Shared().GetString(Data(file).string()),
              hoard::Utility::GetCRC32Hash(ReadFile(Data(file))));
  }
  for (const char* bundle : {"levels", "news"})
    EXPECT_EQ(ReadFile(Bundle(bundle)), ReadFile(version / "Linux" / bundle));
  EXPECT_FALSE(fs::exists(Bundle("scenes"))) << "unchanged and shipped";
  EXPECT_FALSE(fs::exists(Game::InstallJournal::Path()));
  EXPECT_EQ(Assets::currentVersions()->ver, "1.0.1");
  EXPECT_EQ(AssetText(kLevel), "level one, better");
  EXPECT_EQ(AssetText(kNews), "news!");

  ASSERT_TRUE(RunUntil([] { return Stage::Scenes().activeScene().name() == "Next"; }));
  // Long after, the watchdog's 30 seconds have passed: nothing runs again.
  Frames(3, 31);
  EXPECT_EQ(SceneLoads(), 1);
  EXPECT_EQ(log.Count("，取消更新"), 0);
}

// Every way of giving up: the message, the bar at its end, the next scene loaded once, and
// nothing installed.
TEST_F(UpdaterTest, EveryFailureIsLoggedAndLoadsTheNextSceneWithNothingInstalled) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string url;  // "" for the server's
    std::vector<std::string> said;
  };
  const std::vector<Case> cases = {
      {"no update.json", [] {}, "", {"没有读取到 update.json 配置，取消更新"}},
      {"a broken content file",
       [this] {
         PutVersion2OnServer();
         WriteFile(version / "main", "scripts TWO");  // same length, other bytes
       },
       "",
       {"下载时出现错误，取消更新"}},
      {"the manifest missing",
       [this] {
         PutVersion2OnServer();
         fs::remove(version / "Linux/versions.bundle");
       },
       "",
       {"没有读取到version文件，取消更新"}},
      {"development mode", [] { Assets::development() = true; }, "", {"开发者模式，取消更新"}},
      {"no content server",
       [this] {
         const std::string text = R"({"appId": "tiles", "version": "1.0.0"})";
         ASSERT_TRUE(Framework::Utility::FileUtility::SaveBytesToPath(
             {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, (paths.contentDir / "config").string(),
             true));
       },
       "none",
       {"no content server is set: the game starts offline，取消更新"}},
      {"no local configuration",
       [this] { fs::remove(paths.contentDir / "config"); },
       "none",
       {"no content server is set: the game starts offline，取消更新"}},
      {"a plain http server",
       [] {},
       "http://localhost:1/game/",
       {"the content server \"http://localhost:1/game/\" is not an https:// address，取消更新"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    c.arrange();
    const auto loadsBefore = SceneLoads();
    std::vector<int> said;
    for (const auto& text : c.said) said.push_back(Said(text));
    AddUpdater(c.url == "none" ? std::string() : c.url.empty() ? ServerUrl() : c.url);
    ASSERT_TRUE(RunUpdate(0.1));
    EXPECT_TRUE(updater->cancelled());
    for (std::size_t i = 0; i < c.said.size(); ++i) EXPECT_EQ(Said(c.said[i]) - said[i], 1) << c.said[i];
    EXPECT_FLOAT_EQ(updater->progress(), 1.0f);
    Frames(20);
    EXPECT_EQ(SceneLoads() - loadsBefore, 1);
    for (const char* file : {"main", "config", "data/cfg"}) EXPECT_FALSE(fs::exists(Data(file))) << file;
    EXPECT_FALSE(fs::exists(Bundle("levels")));
    EXPECT_EQ(Assets::currentVersions()->ver, "1.0.0");
    EXPECT_EQ(Stage::Prefs::Shared().GetString("version"), "1.0.0");
    if (std::string(c.name) == "the manifest missing") {
      EXPECT_EQ(log.Count("<color=yellow>[Updater] 下载version文件," + ServerUrl() + "1.0.0/,error:"), 1)
          << "the address and the error come first";
    }
    Assets::development() = false;
  }
}

// The watchdog at each step where the update waits for the server: the answer is slowed to a
// trickle, the clock jumps, and the late answer that follows changes nothing.
TEST_F(UpdaterTest, ThirtySecondsWithoutProgressCancelWithTheStepsName) {
  struct Case {
    UpdateStatus stalled;
    const char* slowPath;
    float progress;        // while it waits
    std::size_t mainSize;  // of the server's script archive
  };
  const std::vector<Case> cases = {
      {UpdateStatus::CheckUpdateConfig, "/game/1.0.0/update.json", 0.1f, 0},
      {UpdateStatus::DownloadUpdate, "/game/1.0.0/main", 0.1f, 2000},
      {UpdateStatus::CheckVersion, "/game/1.0.0/Linux/versions.bundle", 0.4f, 0},
  };
  for (const auto& c : cases) {
    const std::string name(Game::NameOf(c.stalled));
    SCOPED_TRACE(name);
    Fresh();
    PutVersion2OnServer();
    if (c.mainSize > 0) {
      WriteFile(version / "main", Testing::SomeBytes(c.mainSize, 3));
      WriteUpdateJson(true);
    }
    const int loadsBefore = SceneLoads(), cancelsBefore = log.Count("，取消更新");
    // A few hundred bytes a second: the answer comes a second or two later, on the wall clock.
    Serve({.slowPrefix = c.slowPath, .rate = "200"});
    AddUpdater();
    ASSERT_TRUE(Pump([&] { return updater->status() == c.stalled; }, 0.1));
    // The other content files arrive quickly: each verified one restarts the clock.
    const std::size_t quick = c.stalled == UpdateStatus::DownloadUpdate ? 2 : 0;
    ASSERT_TRUE(Pump([&] { return updater->fileDownLoader().wait4Copy().size() >= quick; }));
    Frames(5, 0.1);
    ASSERT_EQ(updater->status(), c.stalled) << "still waiting";
    EXPECT_FLOAT_EQ(updater->progress(), c.progress);
    EXPECT_FALSE(updater->cancelled());

    Frames(1, 30);
    EXPECT_TRUE(updater->cancelled());
    EXPECT_EQ(Said("更新时间过长,强制取消更新,中断时处的状态" + name + "，取消更新"), 1);
    EXPECT_FLOAT_EQ(updater->progress(), 1.0f);
    // The manifest's request has no time-out of its own: its slow answer arrives after the
    // cancellation. (The others end with it.)
    if (c.stalled == UpdateStatus::CheckVersion) {
      ASSERT_TRUE(Pump([&] { return !Answers(c.slowPath).empty(); }, 0, 100000)) << server->accessLog();
    }
    Frames(100, 0.1);
    EXPECT_EQ(log.Count("，取消更新") - cancelsBefore, 1) << "a late failure does not cancel again";
    EXPECT_EQ(SceneLoads() - loadsBefore, 1);
    EXPECT_TRUE(Answers("/game/1.0.0/Linux/levels").empty()) << "no bundle was asked for";
    EXPECT_TRUE(Assets::Downloaders().empty());
    EXPECT_EQ(Assets::currentVersions()->ver, "1.0.0") << "a late manifest is not kept";
    EXPECT_EQ(Stage::Prefs::Shared().GetString("version"), "1.0.0");
    for (const char* file : {"main", "config", "data/cfg"}) EXPECT_FALSE(fs::exists(Data(file))) << file;
    if (c.stalled == UpdateStatus::CheckVersion) {
      // Verified before the cancellation: kept for the next start, not installed.
      for (const char* file : {"main", "config", "data/cfg"}) EXPECT_TRUE(fs::exists(Temp(version / file))) << file;
    }
  }
}

// Cancelled in the middle of the bundle batch: nothing of it is installed, the scene loads
// once, and the next run resumes the partial bundle with a byte range.
TEST_F(UpdaterTest, ACancelledBundleBatchInstallsNothingAndTheNextRunResumesIt) {
  PutVersion2OnServer(true, Testing::SomeBytes(300000, 7));
  Serve({.slowPrefix = "/game/1.0.0/Linux/news", .rate = "40k"});
  AddUpdater();
  const fs::path partial = Temp(version / "Linux/news");
  auto held = [&] {
    std::error_code missing;
    const auto size = fs::file_size(partial, missing);
    return missing ? 0 : static_cast<std::int64_t>(size);
  };
  ASSERT_TRUE(Pump([&] { return updater->status() == UpdateStatus::DownloadFiles && held() > 20000; }));
  ASSERT_TRUE(fs::exists(Bundle("levels")) == false);
  // A report of the batch moves the bar within its range.
  Frames(1, 1.0);
  EXPECT_GT(updater->progress(), 0.4f);
  EXPECT_LT(updater->progress(), 1.0f);

  Frames(1, 30);
  ASSERT_TRUE(updater->cancelled());
  EXPECT_EQ(Said("更新时间过长,强制取消更新,中断时处的状态DownloadFiles，取消更新"), 1);
  const std::int64_t kept = held();
  Frames(30, 0.1);
  EXPECT_EQ(SceneLoads(), 1);
  EXPECT_TRUE(Assets::Downloaders().empty()) << "the cleared batch does not report itself finished";
  EXPECT_FALSE(fs::exists(Bundle("levels"))) << "verified before the cancellation, still not installed";
  EXPECT_FALSE(fs::exists(Bundle("news")));
  EXPECT_FALSE(fs::exists(Data("main")));
  EXPECT_EQ(held(), kept) << "the partial file stays";
  EXPECT_GT(kept, 0);
  EXPECT_EQ(Assets::currentVersions()->ver, "1.0.0");

  // The next start, on a server at full speed.
  RemoveUpdater();
  Serve();
  AddUpdater();
  ASSERT_TRUE(RunUpdate());
  EXPECT_FALSE(updater->cancelled());
  const auto answers = Answers("/game/1.0.0/Linux/news");
  ASSERT_EQ(answers.size(), 1u) << server->accessLog();
  EXPECT_EQ(answers[0].substr(0, answers[0].rfind(' ')),
            "/game/1.0.0/Linux/news \"bytes=" + std::to_string(kept) + "-\" 206");
  EXPECT_TRUE(Answers("/game/1.0.0/main").empty()) << "verified in the first run: not fetched again";
  EXPECT_TRUE(Answers("/game/1.0.0/Linux/levels").empty());
  for (const char* file : {"main", "config", "data/cfg"}) EXPECT_EQ(ReadFile(Data(file)), ReadFile(version / file));
  for (const char* bundle : {"levels", "news"})
    EXPECT_EQ(ReadFile(Bundle(bundle)), ReadFile(version / "Linux" / bundle));
  EXPECT_EQ(AssetText(kLevel), "level one, better");
}

// The content files pause with the network as the bundles do, and resume by byte range.
TEST_F(UpdaterTest, LosingTheNetworkPausesTheContentFilesAndRegainingItResumesThem) {
  PutVersion2OnServer();
  WriteFile(version / "main", Testing::SomeBytes(200000, 5));
  WriteUpdateJson(true);
  Serve({.slowPrefix = "/game/1.0.0/main", .rate = "100k"});
  AddUpdater();
  const fs::path partial = Temp(version / "main");
  // No time passes on the frame clock while the first part arrives.
  ASSERT_TRUE(Pump([&] { return updater->status() == UpdateStatus::DownloadUpdate && Held(partial) > 20000; }));
  auto& network = app->Module<Stage::Network>();
  auto& monitor = hoard::NetworkMonitor::Instance();
  // Frames up to the monitor's next look at the network; the network goes in the frame it looks.
  while (Stage::Time::timeSinceLevelLoad() + 0.25 - monitor._time < static_cast<double>(monitor.sampleTime))
    Frames(1, 0.25);
  network.SetReachability(Stage::NetworkReachability::NotReachable);
  Frames(1, 0.25);
  EXPECT_TRUE(updater->fileDownLoader().paused());
  const std::int64_t kept = Held(partial);
  Frames(10, 0.1);
  EXPECT_EQ(Held(partial), kept) << "nothing arrives while the network is gone";
  EXPECT_LT(kept, 200000);
  EXPECT_FALSE(updater->finished());

  network.SetReachability(Stage::NetworkReachability::ReachableViaCarrierDataNetwork);
  Frames(6, 0.1);
  EXPECT_FALSE(updater->fileDownLoader().paused());
  ASSERT_TRUE(Pump([&] { return updater->finished(); }));
  EXPECT_FALSE(updater->cancelled());
  const std::string resumed = "/game/1.0.0/main \"bytes=" + std::to_string(kept) + "-\" 206";
  const auto answers = Answers("/game/1.0.0/main");
  EXPECT_EQ(std::count_if(answers.begin(), answers.end(), [&](const std::string& a) { return a.starts_with(resumed); }),
            1)
      << server->accessLog();
  EXPECT_EQ(ReadFile(Data("main")), ReadFile(version / "main"));
}

// Which content files are fetched: each local file is found in the data folder first, then in
// the shipped content, and compared with its entry of update.json.
TEST_F(UpdaterTest, ContentFilesAreFetchedWhenTheirLocalCopyDiffers) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::vector<std::string> fetched;
  };
  auto same = [this](const char* file) {
    fs::copy_file(version / file, paths.contentDir / file, fs::copy_options::overwrite_existing);
  };
  const std::vector<Case> cases = {
      {"every local file matches",
       [&] {
         for (const char* file : {"main", "config", "data/cfg"}) same(file);
       },
       {}},
      {"the data folder's copy goes first",
       [&] {
         for (const char* file : {"main", "config", "data/cfg"}) same(file);
         WriteFile(Data("main"), "scripts of an older update");
       },
       {"main"}},
      {"a changed shipped file",
       [&] {
         same("main");
         same("data/cfg");
       },
       {"config"}},
      {"no cfgInfo in update.json",
       [&] {
         same("main");
         same("config");
         fs::remove(version / "data/cfg");
         WriteUpdateJson(true);
       },
       {}},
      {"in neither folder",
       [&] {
         same("main");
         same("config");
         fs::remove(paths.contentDir / "data/cfg");
       },
       {"data/cfg"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    PutVersion2OnServer();
    c.arrange();
    AddUpdater();
    ASSERT_TRUE(Pump([&] { return updater->status() == UpdateStatus::DownloadUpdate; }));
    std::vector<std::string> fetched;
    for (const auto& d : updater->fileDownLoader().downloads())
      fetched.push_back(fs::relative(d->filename, paths.dataDir).string());
    EXPECT_EQ(fetched, c.fetched);
    if (c.fetched.empty()) {
      Frames(1, 0.1);
      EXPECT_EQ(updater->status(), UpdateStatus::CheckVersion) << "the manifest step follows on the next frame";
    }
    ASSERT_TRUE(RunUpdate());
    EXPECT_FALSE(updater->cancelled());
    for (const auto& file : c.fetched) EXPECT_EQ(ReadFile(Data(file)), ReadFile(version / file)) << file;
  }
}

TEST_F(UpdaterTest, WithoutCheckResTheBundlesAreNotCompared) {
  PutVersion2OnServer(false);
  AddUpdater();
  ASSERT_TRUE(RunUpdate());
  EXPECT_FALSE(updater->cancelled());
  EXPECT_EQ(Said("配置不需要更新资源文件"), 1);
  EXPECT_TRUE(Answers("/game/1.0.0/Linux/versions.bundle").empty());
  EXPECT_EQ(ReadFile(Data("main")), "scripts two") << "the content files are installed";
  EXPECT_FALSE(fs::exists(Bundle("levels")));
}

}  // namespace
}  // namespace UpdaterTest
