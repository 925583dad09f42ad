// The asset service's hot-update half against a real nginx: the server manifest made current,
// which bundles are new, download batches advanced by the service, and pausing them when the
// network goes.
#include <optional>

#include "apps/content/ContentBuild.h"
#include "assets/download/NetworkMonitor.h"
#include "assets/service/AssetService.h"
#include "assets/service/Assets.h"
#include "stage/core/SceneManager.h"
#include "stage/time/Time.h"
#include "tests/assets/download/DownloadFixture.h"
#include "tests/support/FaultServer.h"
#include "tests/support/Nginx.h"

using namespace hoard;
using Testing::ReadFile;
using Testing::WriteFile;
namespace fs = std::filesystem;

namespace {

// "levels" belongs to both patches and is not shipped, which the tests on shared and new bundles
// rely on. Tests make the server's recipe by replacing the first "1.0.0" in this text.
constexpr const char* kShippedRecipe = R"({"version": "1.0.0", "bundles": [
    {"name": "basic", "files": ["basic/*"]},
    {"name": "levels", "files": ["levels/*"], "shipped": false},
    {"name": "shared", "files": ["shared/*"]}],
  "patches": [{"name": "start", "bundles": ["basic", "levels"]}, {"name": "more", "bundles": ["levels", "shared"]}]})";

struct HotUpdateTest : Testing::AppFixture {
  std::unique_ptr<Testing::NginxServer> nginx;
  fs::path www = dir / "www";

  void SetUp() override {
    AppFixture::SetUp();
    fs::create_directories(www);
    nginx = std::make_unique<Testing::NginxServer>(www);
    ASSERT_TRUE(nginx->ok()) << nginx->error();
  }

  // The source folder is emptied first, since the recipe's patterns would also pick up files left
  // from the previous build.
  void Build(const fs::path& out, std::string_view recipe, std::vector<std::pair<std::string, std::string>> files) {
    const fs::path source = dir / "source";
    fs::remove_all(source);
    WriteFile(source / "recipe.json", recipe);
    for (const auto& [path, text] : files) WriteFile(source / path, text);
    ASSERT_EQ(Content::BuildContent({source, out, {}}).error, "");
  }
  // The app ships 1.0.0; the server has `serverFiles` under `serverRecipe`.
  void Prepare(std::string_view serverRecipe, std::vector<std::pair<std::string, std::string>> serverFiles) {
    Build(paths.contentDir, kShippedRecipe,
          {{"basic/a.txt", "basic one"}, {"levels/1.txt", "level one"}, {"shared/s.txt", "shared one"}});
    Build(www, serverRecipe, std::move(serverFiles));
    // URL and platform together form the addresses: the bundle "levels" is asked for at
    // /server/levels. Both are set before the service starts.
    Assets::downloadURL() = nginx->Url("/");
    Assets::platform() = "server";
    // Empty until the callback has run; after that an empty string means success and any other
    // text is the error.
    std::optional<std::string> result;
    Assets::Initialize([&](const std::string& error) { result = error; });
    ASSERT_TRUE(Pump([&] { return result.has_value(); }, {}, 1.0 / 30));
    ASSERT_EQ(*result, "");
  }
  void PrepareChangedLevels() {
    // Despite the name, "shared" changes along with "levels"; only "basic" keeps its text. The
    // bundles to download are therefore these two.
    std::string recipe = kShippedRecipe;
    recipe.replace(recipe.find("1.0.0"), 5, "1.0.1");
    Prepare(recipe,
            {{"basic/a.txt", "basic one"}, {"levels/1.txt", "level one, better"}, {"shared/s.txt", "shared two"}});
  }
  // No value means the callback did not come within Pump's frame limit, which the tests thereby
  // tell apart from an error text.
  std::optional<std::string> DownloadVersions() {
    std::optional<std::string> result;
    Assets::DownloadVersions([&](const std::string& error) { result = error; });
    Pump([&] { return result.has_value(); });
    return result;
  }
  std::vector<std::string> Names(const std::vector<BundleRef>& bundles) {
    std::vector<std::string> names;
    for (const auto& b : bundles) names.push_back(b.name);
    return names;
  }
  std::vector<std::string> Names(const Downloader& batch) {
    std::vector<std::string> names;
    for (const auto& d : batch.downloads()) names.push_back(fs::path(d->filename).filename().string());
    return names;
  }
  // The path serves twice: as the place of the downloaded bundle and as the preference key of its
  // stored CRC.
  std::string Update(std::string_view name) const { return (paths.dataDir / "Bundles" / name).string(); }
};

TEST_F(HotUpdateTest, ServerManifestBecomesCurrentWithEveryBundleShipped) {
  PrepareChangedLevels();
  ASSERT_EQ(DownloadVersions(), "");
  const auto& current = Assets::currentVersions();
  EXPECT_EQ(current->ver, "1.0.1");
  // Fetching a manifest changes what is current, not what is recorded as installed.
  EXPECT_EQ(Stage::Prefs::Shared().GetString("version"), "1.0.0") << "installed is what the updater installed";
  EXPECT_EQ(current->GetFilesInBuild().size(), current->bundles.size()) << "every bundle at location 1";
  EXPECT_TRUE(fs::exists(paths.cacheDir / "versions.bundle"));
  EXPECT_TRUE(Assets::updateUnusedAssetsNow()) << "a sweep follows a new manifest";
}

TEST_F(HotUpdateTest, AMissingOrDamagedServerManifestChangesNothing) {
  PrepareChangedLevels();
  // Holds the manifest itself, so the comparison at the end asks for the same object, not merely
  // an equal one.
  const auto before = Assets::currentVersions();
  fs::remove(www / "server/versions.bundle");
  const auto missing = DownloadVersions();
  ASSERT_TRUE(missing.has_value());
  EXPECT_NE(missing->find("404"), std::string::npos) << *missing;
  // This time the transfer succeeds and the content is what fails, so the error comes from reading
  // the manifest.
  WriteFile(www / "server/versions.bundle", "<html>not a manifest</html>");
  const auto damaged = DownloadVersions();
  ASSERT_TRUE(damaged.has_value());
  EXPECT_NE(damaged->find("not a version manifest"), std::string::npos) << *damaged;
  EXPECT_EQ(Assets::currentVersions(), before);
  EXPECT_EQ(Stage::Prefs::Shared().GetString("version"), "1.0.0");
}

TEST_F(HotUpdateTest, NewBundlesByBuiltInRecordAndStoredCrc) {
  PrepareChangedLevels();
  ASSERT_EQ(DownloadVersions(), "");
  const auto& current = *Assets::currentVersions();
  const BundleRef basic = *current.GetBundle("basic");
  const BundleRef levels = *current.GetBundle("levels");
  std::string upper = levels.crc;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // An empty `file` or `stored` means that the bundle's file or its stored CRC is absent.
  struct Case {
    const char* name;
    const BundleRef& bundle;
    std::optional<std::string> file;
    std::optional<std::string> stored;
    bool isNew;
  };
  // "basic" matches its shipped record and needs nothing more. "levels" differs from its record,
  // so it needs both a file and a stored CRC equal to the manifest's, whatever the letter case.
  // The file's own content is not examined: "x" passes.
  const std::vector<Case> cases = {
      {"identical to the shipped record", basic, std::nullopt, std::nullopt, false},
      {"changed, not downloaded", levels, std::nullopt, std::nullopt, true},
      {"downloaded with its CRC in other letter case", levels, "x", upper, false},
      {"downloaded without a stored CRC", levels, "x", std::nullopt, true},
      {"downloaded with an older CRC", levels, "x", std::string("00000000"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // File and stored CRC are both removed first, so that no row inherits the state of the one
    // before.
    fs::remove(Update(c.bundle.name));
    Stage::Prefs::Shared().DeleteKey(Update(c.bundle.name));
    if (c.file) WriteFile(Update(c.bundle.name), *c.file);
    if (c.stored) Stage::Prefs::Shared().SetString(Update(c.bundle.name), *c.stored);
    EXPECT_EQ(Assets::IsNew(c.bundle), c.isNew);
  }
}

TEST_F(HotUpdateTest, UnchangedShippedBundleOfLocationZeroCountsAsNew) {
  // "levels" is not shipped (location 0); the server manifest marks it 1, so the records differ.
  std::string recipe = kShippedRecipe;
  recipe.replace(recipe.find("1.0.0"), 5, "1.0.1");
  Prepare(recipe, {{"basic/a.txt", "basic one"}, {"levels/1.txt", "level one"}, {"shared/s.txt", "shared one"}});
  ASSERT_EQ(DownloadVersions(), "");
  // The text of "levels" is the same on both sides, but the shipped record has location 0 and the
  // server's has 1. That difference alone makes it new, while "basic" and "shared" match.
  EXPECT_EQ(Names(Assets::GetNewFiles("start")), (std::vector<std::string>{"levels"}));
  EXPECT_TRUE(Assets::GetNewFiles("no such patch").empty());
}

TEST_F(HotUpdateTest, NothingNewGivesNoBatch) {
  Prepare(kShippedRecipe,
          {{"basic/a.txt", "basic one"}, {"levels/1.txt", "level one"}, {"shared/s.txt", "shared one"}});
  ASSERT_EQ(DownloadVersions(), "");
  // Even with equal content "levels" would count as new because of its location, so a finished
  // download is imitated: its CRC under the path, and a file there.
  Stage::Prefs::Shared().SetString(Update("levels"), Assets::currentVersions()->GetBundle("levels")->crc);
  WriteFile(Update("levels"), "downloaded before");
  // Starts with a batch in it, so that the null afterwards shows that DownloadAll clears the
  // handler when there is nothing to do.
  std::shared_ptr<Downloader> handler = std::make_shared<Downloader>();
  EXPECT_FALSE(Assets::DownloadAll(handler));
  EXPECT_EQ(handler, nullptr);
  EXPECT_FALSE(Assets::DownloadAll({"start", "more"}, handler));
  EXPECT_TRUE(Assets::Downloaders().empty());
}

TEST_F(HotUpdateTest, BatchOfEveryNewBundleIsAdvancedAndPlacedByTheService) {
  PrepareChangedLevels();
  ASSERT_EQ(DownloadVersions(), "");
  std::shared_ptr<Downloader> handler;
  ASSERT_TRUE(Assets::DownloadAll(handler));
  EXPECT_EQ(Names(*handler), (std::vector<std::string>{"levels", "shared"}));
  ASSERT_EQ(Assets::Downloaders().size(), 1u);
  bool finished = false;
  handler->onFinished.Add([&] {
    finished = true;
    // The callback runs before the service places the files, so code in onFinished cannot yet open
    // the new bundles at their targets.
    EXPECT_FALSE(fs::exists(Update("levels"))) << "placed only after the batch finished";
  });
  handler->Start();
  // Nothing here updates the batch: the app's own frames advance it through the service, which
  // places the files and drops the batch from its list.
  ASSERT_TRUE(Pump([&] { return Assets::Downloaders().empty(); }));
  EXPECT_TRUE(finished);
  for (const char* name : {"levels", "shared"}) {
    EXPECT_EQ(ReadFile(Update(name)), ReadFile(www / "server" / name)) << name;
    // Path and CRC are stored on placing, which is what makes IsNew answer false next.
    EXPECT_EQ(Stage::Prefs::Shared().GetString(Update(name)), Assets::currentVersions()->GetBundle(name)->crc);
    EXPECT_FALSE(Assets::IsNew(*Assets::currentVersions()->GetBundle(name)));
  }
  EXPECT_EQ(log.Count("RemoveDownloader:0"), 0) << "LogFormat is quiet unless loggable";
}

TEST_F(HotUpdateTest, EveryDownloadOfABatchIsVerifiedAsTheServiceSays) {
  PrepareChangedLevels();
  ASSERT_EQ(DownloadVersions(), "");
  for (const VerifyBy by : {VerifyBy::Size, VerifyBy::CRC}) {
    SCOPED_TRACE(by == VerifyBy::CRC ? "CRC" : "Size");
    // Set before DownloadAll, which hands it to the batch and on to every download in it.
    Assets::verifyBy() = by;
    std::shared_ptr<Downloader> handler;
    ASSERT_TRUE(Assets::DownloadAll(handler));
    EXPECT_EQ(handler->verifyBy, by);
    for (const auto& download : handler->downloads()) EXPECT_EQ(download->verifyBy, by) << download->filename;
  }
}

TEST_F(HotUpdateTest, PatchesSharingABundleDownloadItOnceAndAreMarkedDone) {
  PrepareChangedLevels();
  ASSERT_EQ(DownloadVersions(), "");
  std::shared_ptr<Downloader> handler;
  ASSERT_TRUE(Assets::DownloadAll({"start", "more"}, handler));
  // Both patches name "levels", yet it is listed once.
  EXPECT_EQ(Names(*handler), (std::vector<std::string>{"levels", "shared"}));
  handler->Start();
  ASSERT_TRUE(Pump([&] { return Assets::Downloaders().empty(); }));
  // A finished patch is recorded under its own name with the manifest version it was completed
  // for.
  EXPECT_EQ(Stage::Prefs::Shared().GetString("start"), "1.0.1");
  EXPECT_EQ(Stage::Prefs::Shared().GetString("more"), "1.0.1");
  // Without its file "levels" is new again, but the recorded 1.0.1 equals the current version, so
  // "start" is passed over without looking at its bundles.
  fs::remove(Update("levels"));
  EXPECT_FALSE(Assets::DownloadAll({"start"}, handler)) << "a patch done for this version is skipped";
  Assets::updateAll() = true;
  EXPECT_TRUE(Assets::DownloadAll({"start"}, handler)) << "updateAll downloads every new bundle";
  // updateAll ignores the patch record and takes every new bundle; "shared" is still in place,
  // which leaves "levels".
  EXPECT_EQ(Names(*handler), (std::vector<std::string>{"levels"}));
}

TEST_F(HotUpdateTest, BundleNameOutsideTheUpdateFolderIsNeverDownloaded) {
  PrepareChangedLevels();
  ASSERT_EQ(DownloadVersions(), "");
  // A copy is changed and then made current, so the manifest object already in use is not altered.
  auto changed = std::make_shared<Versions>(*Assets::currentVersions());
  // Index 1 is "levels", after "basic" in the recipe's order; "shared" stays valid, so a batch
  // still results.
  changed->bundles[1].name = "../escape";
  Assets::currentVersions() = changed;
  std::shared_ptr<Downloader> handler;
  ASSERT_TRUE(Assets::DownloadAll(handler));
  EXPECT_EQ(Names(*handler), (std::vector<std::string>{"shared"}));
  EXPECT_EQ(log.Count("refused bundle name \"../escape\""), 1);
}

// A bundle server that stalls the first answer part-way, so the network can go while the
// transfer runs.
struct ReachabilityTest : HotUpdateTest {
  Testing::FaultServer faults;
};

TEST_F(ReachabilityTest, LosingTheNetworkPausesAndRegainingItResumesWithARange) {
  PrepareChangedLevels();
  ASSERT_EQ(DownloadVersions(), "");
  // The fault server sends the very bytes nginx holds, so the resumed file still matches the CRC
  // in the manifest.
  const std::string body = ReadFile(www / "server/levels");
  faults.Serve("/server/levels", {.body = body, .script = {Testing::Fault::StallAfter(body.size() / 2)}});
  faults.Serve("/server/shared", {.body = ReadFile(www / "server/shared")});
  // The manifest has already come from nginx; from here the bundles come from the fault server.
  Assets::downloadURL() = faults.Url("/");
  std::shared_ptr<Downloader> handler;
  ASSERT_TRUE(Assets::DownloadAll(handler));
  handler->Start();
  ASSERT_TRUE(Pump([&] { return handler->index() == 1 && handler->downloads()[0]->position > 0; }));
  auto& monitor = NetworkMonitor::Instance();
  // Frames up to the monitor's next look at the network; the network goes in the frame it looks.
  while (Stage::Time::timeSinceLevelLoad() + 0.25 - monitor._time < 0.5) app->Step(0.25);
  network().SetReachability(Stage::NetworkReachability::NotReachable);
  // The loop above ends when one more step of 0.25 s brings the clock to half a second past the
  // monitor's last look, so it is this step that notices the loss.
  app->Step(0.25);
  EXPECT_TRUE(handler->paused());
  EXPECT_EQ(monitor.reachability, Stage::NetworkReachability::NotReachable);
  const std::string temp = (paths.cacheDir / Assets::currentVersions()->GetBundle("levels")->crc).string();
  EXPECT_EQ(fs::file_size(temp), body.size() / 2) << "the partial file stays";
  // With the batch paused, two seconds of frames must neither finish it nor let it give up.
  app->RunFor(2);
  EXPECT_FALSE(handler->isDone);

  // Any kind of connection resumes the batch, a carrier network included.
  network().SetReachability(Stage::NetworkReachability::ReachableViaCarrierDataNetwork);
  ASSERT_TRUE(Pump([&] { return Assets::Downloaders().empty(); }, {}, 0.1));
  const auto asked = faults.Requests();
  ASSERT_EQ(faults.RequestCount("/server/levels"), 2u);
  EXPECT_EQ(asked.back().path, "/server/levels");
  // The request continues at the half that stayed on disk. Together with the count of two it shows
  // that the pause did not restart the file.
  EXPECT_EQ(asked.back().Header("Range"), "bytes=" + std::to_string(body.size() / 2) + "-");
  EXPECT_EQ(ReadFile(Update("levels")), body);
  // An interruption by pausing is not counted as a failed download.
  EXPECT_FALSE(handler->HasDownloadError);
}

using MonitorTest = Testing::AppFixture;

TEST_F(MonitorTest, WaitsForItsClockAfterASceneLoad) {
  auto& monitor = NetworkMonitor::Instance();
  std::vector<Stage::NetworkReachability> told;
  monitor.onReachabilityChanged.Add([&](Stage::NetworkReachability r) { told.push_back(r); });
  app->RunFor(5);
  // The monitor looks every half second, so after 5 s its last look lies at most that far back.
  EXPECT_NEAR(monitor._time, 5, 0.5);
  Stage::Scenes().LoadScene("Next", "Next", [] { return Stage::SceneContent{}; });
  // A step of no length lets the scene load take effect while the new scene's clock stays at its
  // start.
  app->Step(0);
  network().SetReachability(Stage::NetworkReachability::NotReachable);
  // The scene clock is now about 4 s, while the remembered look stands near 5 s, so the next one
  // is not due before about 5.5 s.
  app->RunFor(4);
  EXPECT_TRUE(told.empty()) << "the scene clock restarted below the last poll";
  app->RunFor(2);
  // At about 6 s the monitor has looked again. The list holds a single entry, so an unchanged
  // state is not told twice.
  EXPECT_EQ(told, (std::vector<Stage::NetworkReachability>{Stage::NetworkReachability::NotReachable}));
}

}  // namespace
