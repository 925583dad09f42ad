/*
 * Runs the asset service against real content: the fixture builds a content folder, Initialize
 * puts a manifest in force, and a load then goes from the path to its bundle, the bundle's
 * dependencies and the asset. Requests are shared by path and counted, and asynchronous loads and
 * sweeps need frames to run before their results can be checked. The manifest, the request tables
 * and the preferences are reached through static functions, so the order is build, initialize,
 * then load; a test that swaps the manifest does so after Initialize. The last tests check
 * reference counts and progress without any content.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <thread>

#include "apps/content/ContentBuild.h"
#include "assets/requests/BundleAssetRequests.h"
#include "assets/service/AssetService.h"
#include "assets/service/Assets.h"
#include "stage/assets/AssetSystem.h"
#include "stage/assets/TextAsset.h"
#include "stage/core/Destroy.h"
#include "stage/log/Log.h"
#include "stage/paths/Paths.h"
#include "stage/prefs/Prefs.h"
#include "tests/support/ContentAppFixture.h"
#include "tests/support/Files.h"
#include "tests/support/Nginx.h"

using namespace hoard;
namespace fs = std::filesystem;

namespace {

using Testing::LogCapture;

const Stage::AssetType kText = Stage::AssetType::Of<Stage::TextAsset>();

std::string TextOf(const AssetRequestPtr& request) {
  const auto text = std::dynamic_pointer_cast<Stage::TextAsset>(request->asset);
  return text ? text->text() : "(no text asset)";
}

// A content folder built by the content builder into the app's content folder.
class AssetsTest : public Testing::ContentAppFixture {
 protected:
  void Build(std::string_view recipe, const std::vector<std::pair<std::string, std::string>>& files) {
    const fs::path source = dir / "source";
    fs::remove_all(source);
    Testing::WriteFile(source / "recipe.json", recipe);
    for (const auto& [path, text] : files) Testing::WriteFile(source / path, text);
    auto result = Content::BuildContent({source, paths.contentDir, {}});
    ASSERT_EQ(result.error, "");
  }
  // levels depends on shared, so loading one level text brings in two bundles. Tests rely on that
  // number, on version 1.2.0 and on these texts.
  void BuildDefault() {
    Build(R"({"version": "1.2.0", "bundles": [
        {"name": "levels", "files": ["Assets/Res/3_level/*"], "dependencies": ["shared"]},
        {"name": "shared", "files": ["Assets/Res/shared/*"]},
        {"name": "scenes", "files": ["Assets/Scenes/*"]}]})",
          {{"Assets/Res/3_level/1.txt", "level one"},
           {"Assets/Res/3_level/2.txt", "level two"},
           {"Assets/Res/shared/font.txt", "glyphs"},
           {"Assets/Scenes/Game.scene.json", R"({"roots": [{"name": "Board"}]})"}});
  }

  // Starts the service and runs frames until it reports. An empty string means success; no value
  // means that the report had not come when RunUntil gave up.
  std::optional<std::string> Initialize() {
    std::optional<std::string> result;
    Assets::Initialize([&](const std::string& error) { result = error; });
    RunUntil([&] { return result.has_value(); });
    return result;
  }
};

TEST_F(AssetsTest, FreshInstallTakesTheShippedManifestAndClearsStaleCopies) {
  BuildDefault();
  // No version is stored yet, so this start counts as a fresh install and takes over the shipped
  // manifest, which removes update-folder copies of the bundles it lists.
  Testing::WriteFile(paths.dataDir / "Bundles/levels", "an old download");
  const auto result = Initialize();
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, "");
  ASSERT_TRUE(Assets::currentVersions());
  EXPECT_EQ(Assets::currentVersions()->ver, "1.2.0");
  EXPECT_EQ(Stage::Prefs::Shared().GetString("version"), "1.2.0");
  EXPECT_FALSE(fs::exists(paths.dataDir / "Bundles/levels")) << "stale copies of shipped bundles go";
  EXPECT_TRUE(fs::exists(paths.dataDir / "Bundles/buildInVersions.bundle"));
  EXPECT_EQ(Assets::GetChildren("levels"), (std::vector<std::string>{"shared"}));
}

TEST_F(AssetsTest, AppWithoutAShippedManifestReportsTheError) {
  BuildDefault();
  fs::remove(paths.contentDir / "Bundles/versions.bundle");
  const auto result = Initialize();
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(result->empty());
  EXPECT_FALSE(Assets::currentVersions());
}

TEST_F(AssetsTest, ManifestCutShortIsLoggedAndReplacedByAnEmptyOne) {
  BuildDefault();
  const fs::path shipped = paths.contentDir / "Bundles/versions.bundle";
  const auto size = fs::file_size(shipped);
  fs::resize_file(shipped, size - 7);
  // Unlike a missing manifest, one cut short does not fail the start: the service goes on with an
  // empty manifest of version 0.0.0, and the log tells why. The log names buildInVersions.bundle
  // because the shipped file is read through its copy in the data folder.
  ASSERT_EQ(Initialize(), "");
  ASSERT_TRUE(Assets::currentVersions());
  EXPECT_EQ(Assets::currentVersions()->ver, "0.0.0");
  EXPECT_TRUE(Assets::currentVersions()->bundles.empty());
  EXPECT_TRUE(log.Has("buildInVersions.bundle: cut short"));
}

// The manifest an update installed beside its bundles is the one in force at the next start,
// unless the app now ships newer content.
TEST_F(AssetsTest, TheInstalledManifestIsInForceUnlessTheShippedOneIsNewer) {
  BuildDefault();  // ships 1.2.0
  struct Case {
    const char* stored;     // the preference "version"
    const char* installed;  // the manifest in the update folder; none when empty
    const char* current;
    bool installedStays;
  };
  // With 1.2.0 shipped, a stored 1.10.0 blocks the overlay, so an installed manifest stays, yet it
  // is in force only if newer than the shipped one: 1.10.0 is, 1.1.0 is not. A stored 1.1.0 or
  // none lets the overlay run, which deletes the installed manifest, even one of 1.10.0. The
  // second row has no file to keep.
  for (const Case c : {Case{"1.10.0", "1.10.0", "1.10.0", true}, Case{"1.10.0", "", "1.2.0", false},
                       Case{"1.10.0", "1.1.0", "1.2.0", true}, Case{"1.1.0", "1.1.0", "1.2.0", false},
                       Case{"", "1.10.0", "1.2.0", false}}) {
    SCOPED_TRACE(std::string(c.stored) + " / " + c.installed);
    // The app and the open preferences go before the data folder is wiped, and a new app is made
    // after it, so a row does not see what the row before it left in memory or on disk.
    app.reset();
    Stage::Prefs::CloseShared();
    fs::remove_all(paths.dataDir);
    paths.CreateWritableFolders();
    app = std::make_unique<Stage::App>();
    Stage::Prefs::Shared().SetString("version", c.stored);
    const fs::path installed = paths.dataDir / "Bundles/versions.bundle";
    fs::create_directories(installed.parent_path());
    fs::create_directories(paths.dataDir / "server/Linux");
    if (*c.installed) {
      hoard::Versions update;
      update.ver = c.installed;
      ASSERT_EQ(update.Save(installed), "");
    }
    // Where the content server keeps it: never read at start.
    hoard::Versions server;
    // 1.9.0 outranks the shipped 1.2.0, so reading this file at start would show up in the rows
    // that expect 1.2.0.
    server.ver = "1.9.0";
    Assets::downloadURL() = paths.dataDir.string() + "/server/";
    ASSERT_EQ(server.Save(paths.dataDir / "server/Linux/versions.bundle"), "");

    ASSERT_EQ(Initialize(), "");
    ASSERT_TRUE(Assets::currentVersions());
    EXPECT_EQ(Assets::currentVersions()->ver, c.current);
    EXPECT_EQ(fs::exists(installed), c.installedStays);
  }
}

TEST_F(AssetsTest, OverlayInstallationTakesOnlyAStrictlyHigherVersion) {
  struct Case {
    const char* stored;
    const char* shipped;
    bool install;
  };
  // Parts compare as numbers, so 1.10.0 is above 1.9.9, and a missing part ranks below a zero: 1.2
  // to 1.2.0 is an upgrade, the reverse is not. An unreadable stored version gives way to the
  // shipped one, while an unreadable shipped version is not installed.
  for (const Case c : {Case{"", "1.0", true}, Case{"1.2", "1.2.0", true}, Case{"1.2.0", "1.2", false},
                       Case{"1.2.0", "1.2.0", false}, Case{"1.10.0", "1.9.9", false}, Case{"1.9.9", "1.10.0", true},
                       Case{"not a version", "1.0", true}, Case{"1.0", "not a version", false}}) {
    SCOPED_TRACE(std::string(c.stored) + " -> " + c.shipped);
    Stage::Prefs::Shared().SetString("version", c.stored);
    EXPECT_EQ(Assets::OverlayInstallation(c.shipped), c.install);
  }
}

TEST_F(AssetsTest, SamePathSharesOneRequestAndIsSweptOnlyAfterRemoveUnusedAssets) {
  BuildDefault();
  ASSERT_EQ(Initialize(), "");
  auto first = Assets::LoadAsset("Assets/Res/3_level/1.txt", kText);
  ASSERT_TRUE(first->isDone());
  ASSERT_EQ(first->error(), "");
  EXPECT_EQ(TextOf(first), "level one");
  auto second = Assets::LoadAsset("Assets/Res/3_level/1.txt", kText);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->refCount, 2);
  EXPECT_EQ(Assets::Service().BundleRequests.size(), 2u) << "the bundle and its dependency";

  // Two loads raised the count to 2 and two unloads bring it to 0, not below. At 0 the request
  // still stays in the table; the sweep lets it go, and both bundles with it.
  Assets::UnloadAsset(first);
  Assets::UnloadAsset(second);
  app->RunFrames(3);
  EXPECT_TRUE(Assets::Service().AssetRequests.contains("Assets/Res/3_level/1.txt")) << "kept until a sweep";
  Assets::RemoveUnusedAssets();
  app->RunFrames(1);
  EXPECT_FALSE(Assets::Service().AssetRequests.contains("Assets/Res/3_level/1.txt"));
  EXPECT_TRUE(Assets::Service().BundleRequests.empty()) << "bundles go with their last holder";
  EXPECT_TRUE(log.Has("Release: Assets/Res/3_level/1.txt refCount < 0") == false);
}

TEST_F(AssetsTest, AsynchronousLoadFinishesOverFramesAndASynchronousOneForcesIt) {
  BuildDefault();
  ASSERT_EQ(Initialize(), "");
  int told = 0;
  auto async = Assets::LoadAssetAsync("Assets/Res/3_level/2.txt", kText);
  async->AddCompleted([&](AssetRequest& r) {
    ++told;
    EXPECT_EQ(r.error(), "");
  });
  EXPECT_FALSE(async->isDone());
  ASSERT_TRUE(RunUntil([&] { return async->isDone(); }));
  app->RunFrames(2);
  EXPECT_EQ(told, 1);
  EXPECT_FLOAT_EQ(async->progress(), 1);

  auto pending = Assets::LoadAssetAsync("Assets/Res/3_level/1.txt", kText);
  ASSERT_FALSE(pending->isDone());
  auto forced = Assets::LoadAsset("Assets/Res/3_level/1.txt", kText);
  EXPECT_EQ(forced, pending);
  EXPECT_TRUE(forced->isDone()) << "a synchronous load of a loading path finishes it in that call";
  EXPECT_EQ(TextOf(forced), "level one");
}

TEST_F(AssetsTest, ElevenAsynchronousBundlesStartTenAtOnce) {
  std::string recipe = R"({"bundles": [)";
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 0; i < 11; ++i) {
    recipe += (i ? "," : "") + std::string(R"({"name": "b)") + std::to_string(i) + R"(", "files": ["f)" +
              std::to_string(i) + R"(/*"]})";
    files.emplace_back("f" + std::to_string(i) + "/a.txt", "x");
  }
  Build(recipe + "]}", files);
  ASSERT_EQ(Initialize(), "");
  std::vector<BundleRequestPtr> requests;
  for (int i = 0; i < 11; ++i) requests.push_back(Assets::LoadBundleAsync("b" + std::to_string(i)));
  auto& s = Assets::Service();
  EXPECT_EQ(s.ToloadBundles.size(), 11u);
  // One pass by hand shows the limit: ten bundles move from the waiting to the loading list and
  // the eleventh stays in Init. Running frames until something finishes could free a place and
  // hide it.
  Assets::UpdateAll();
  EXPECT_EQ(s.LoadingBundles.size(), 10u);
  EXPECT_EQ(s.ToloadBundles.size(), 1u);
  EXPECT_EQ(requests[10]->loadState(), LoadState::Init);
  ASSERT_TRUE(RunUntil([&] { return requests[10]->isDone(); }));
  for (const auto& r : requests) EXPECT_EQ(r->error(), "");
}

TEST_F(AssetsTest, SearchFoldersResolveShortPaths) {
  BuildDefault();
  ASSERT_EQ(Initialize(), "");
  Assets::searchPaths() = {"Assets/Res"};
  auto request = Assets::LoadAsset("3_level/1.txt", kText);
  // The request carries the full path found under the search folder, not the short one it was
  // asked for. A path found nowhere comes back unchanged, with no bundle name.
  EXPECT_EQ(request->name, "Assets/Res/3_level/1.txt");
  EXPECT_EQ(request->error(), "");
  std::string bundle;
  EXPECT_EQ(Assets::GetSearchPath("nothing/here.txt", bundle), "nothing/here.txt");
  EXPECT_EQ(bundle, "");
}

TEST_F(AssetsTest, BundleFolderFollowsUpdatesAndChangedContent) {
  BuildDefault();
  ASSERT_EQ(Initialize(), "");
  Assets::downloadURL() = "http://cdn.example/";
  EXPECT_EQ(Assets::GetDataPath("levels"), Assets::basePath());
  auto changed = std::make_shared<hoard::Versions>(*Assets::currentVersions());
  hoard::BinaryWriter w;
  changed->bundles[0].crc = "00000000";
  changed->Serialize(w);
  auto reread = hoard::Versions::Read(w.bytes(), false);
  ASSERT_TRUE(reread) << reread.error();
  *changed = std::move(*reread);
  Assets::currentVersions() = changed;
  EXPECT_EQ(Assets::GetDataPath("levels"), "http://cdn.example/Linux/") << "changed and not downloaded: streamed";
  // The presence of the file decides here; its text does not match the crc in the manifest.
  Testing::WriteFile(paths.dataDir / "Bundles/levels", "downloaded");
  EXPECT_EQ(Assets::GetDataPath("levels"), Assets::updatePath()) << "a downloaded copy always wins";
}

TEST_F(AssetsTest, ChangedBundleNotDownloadedIsStreamedFromTheContentServer) {
  BuildDefault();
  // The server holds newer content: "shared" changed since the app shipped.
  const fs::path source = dir / "source";
  // The app's content folder keeps the old glyphs and only the second build has the new ones, so
  // reading new glyphs later proves that the bundle came from the server.
  Testing::WriteFile(source / "Assets/Res/shared/font.txt", "new glyphs");
  ASSERT_EQ(Content::BuildContent({source, dir / "server-build", {}}).error, "");
  fs::create_directories(dir / "www");
  fs::rename(dir / "server-build/server", dir / "www/Linux");
  Testing::NginxServer server(dir / "www");
  ASSERT_TRUE(server.ok());
  ASSERT_EQ(Initialize(), "");
  Assets::downloadURL() = server.Url("/");
  // This has to follow Initialize, which puts a manifest from the app's own files in force and
  // would replace this one.
  Assets::currentVersions() =
      std::make_shared<hoard::Versions>(Assets::LoadVersions((dir / "www/Linux/versions.bundle").string(), false));
  Assets::ReloadVersions(*Assets::currentVersions());
  ASSERT_EQ(Assets::GetDataPath("shared"), server.Url("/Linux/"));

  auto request = Assets::LoadAssetAsync("Assets/Res/shared/font.txt", kText);
  ASSERT_TRUE(RunUntil([&] { return request->isDone(); }));
  ASSERT_EQ(request->error(), "");
  EXPECT_EQ(TextOf(request), "new glyphs");

  // Streamed again and again: the bundle goes with its last request, so copies never pile up.
  auto& engine = app->Module<Stage::AssetSystem>();
  // Counts the bundles held by the engine, not the requests of the service, so a bundle left
  // loaded after its request has gone is seen.
  auto copies = [&] {
    int n = 0;
    for (const auto& bundle : engine.LoadedBundles()) n += bundle->name() == "shared" ? 1 : 0;
    return n;
  };
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE(round);
    Assets::UnloadAsset(request);
    Assets::RemoveUnusedAssets();
    // The old request has to go before the next load; otherwise that load could pick it up and
    // nothing would be streamed anew.
    ASSERT_TRUE(RunUntil([&] { return !Assets::Service().BundleRequests.contains("shared"); }));
    EXPECT_EQ(copies(), 0);
    request = Assets::LoadAssetAsync("Assets/Res/shared/font.txt", kText);
    ASSERT_TRUE(RunUntil([&] { return request->isDone(); }));
    ASSERT_EQ(request->error(), "");
    ASSERT_EQ(TextOf(request), "new glyphs");
    ASSERT_LE(copies(), 1);
  }
}

TEST_F(AssetsTest, VariantRemappingPrefersTheFirstAndWarnsWhenAmbiguous) {
  auto& s = Assets::Service();
  s.ActiveVariants = {"ui.sd", "ui.hd"};
  // The list serves both as bundle names and as ranking. Neither sd nor hd stands in it alone, so
  // no variant has a rank and the first candidate for ui is taken, with a warning. Once hd is
  // listed by itself, ui.hd is the match.
  EXPECT_EQ(Assets::RemapVariantName("ui.hd"), "ui.sd");
  EXPECT_TRUE(log.Has("Ambiguous asset bundle variant chosen because there was no matching active variant: ui.sd"));
  s.ActiveVariants = {"hd", "ui.sd", "ui.hd"};
  EXPECT_EQ(Assets::RemapVariantName("ui.sd"), "ui.hd") << "hd is itself listed, so it ranks first";
  EXPECT_EQ(Assets::RemapVariantName("other"), "other");
}

TEST_F(AssetsTest, FailedDependencyFailsTheAssetWithItsError) {
  BuildDefault();
  ASSERT_EQ(Initialize(), "");
  // The levels bundle is intact and only its dependency is gone, so the error has to travel from
  // the shared bundle to the asset request.
  fs::remove(paths.contentDir / "Bundles/shared");
  auto request = Assets::LoadAssetAsync("Assets/Res/3_level/1.txt", kText);
  ASSERT_TRUE(RunUntil([&] { return request->isDone(); }));
  EXPECT_NE(request->error().find("shared"), std::string::npos) << request->error();
  EXPECT_FALSE(request->asset);
  app->RunFrames(1);
  EXPECT_TRUE(log.Has("加载失败：Assets/Res/3_level/1.txt("));
  EXPECT_FALSE(Assets::Service().AssetRequests.contains("Assets/Res/3_level/1.txt"))
      << "a failed load is released and unloaded at once when nothing else holds it";
}

TEST_F(AssetsTest, BundleNamesThatLeaveTheirFolderAreRefused) {
  hoard::Versions evil;
  evil.ver = "1.0.0";
  evil.dirs = {"Assets"};
  hoard::BundleRef bundle;
  bundle.name = "../../outside";
  // Location 1 marks the bundle as shipped, which brings its name into the overlay clean-up as
  // well as into the load below.
  bundle.location = 1;
  evil.bundles = {bundle};
  evil.assets = {{"a.txt", 0, 0}};
  fs::create_directories(paths.contentDir / "Bundles");
  ASSERT_EQ(evil.Save(paths.contentDir / "Bundles/versions.bundle"), "");
  Testing::WriteFile(paths.dataDir / "outside", "must survive");
  // The start itself succeeds: a refused name costs that bundle, not the whole manifest.
  ASSERT_EQ(Initialize(), "");
  EXPECT_TRUE(fs::exists(paths.dataDir / "outside")) << "the overlay clean-up deletes nothing outside";
  auto request = Assets::LoadAsset("Assets/a.txt", kText);
  EXPECT_FALSE(request->error().empty());
  EXPECT_TRUE(log.Has("refused bundle name \"../../outside\""));
}

TEST_F(AssetsTest, ScenesLoadFromBundlesAndUnloadWhenReleased) {
  BuildDefault();
  ASSERT_EQ(Initialize(), "");
  auto scene = Assets::LoadSceneAsync("Assets/Scenes/Game.scene.json", false);
  EXPECT_EQ(scene->sceneName, "Game");
  ASSERT_TRUE(RunUntil([&] { return scene->isDone(); }));
  ASSERT_EQ(scene->error(), "");
  app->RunFrames(2);
  EXPECT_EQ(Stage::Scenes().activeScene().name(), "Game");
  EXPECT_NE(Stage::SceneObject::Find("Board"), nullptr);
  EXPECT_NE(Assets::DumpAssets().find("Scene:Assets/Scenes/Game.scene.json\nAdditive:0\n"), std::string::npos);
  Assets::UnloadScene(scene);
  app->RunFrames(2);
  EXPECT_EQ(scene->loadState(), LoadState::Unload);
  EXPECT_TRUE(Assets::Service().SceneRequests.empty());
}

TEST_F(AssetsTest, LowMemorySweepsInTheNextFrame) {
  BuildDefault();
  ASSERT_EQ(Initialize(), "");
  auto request = Assets::LoadAsset("Assets/Res/3_level/1.txt", kText);
  // The count is now 0, but nothing has asked for a sweep. The low-memory signal logs at once and
  // the sweep follows in the next frame, with no call to RemoveUnusedAssets.
  Assets::UnloadAsset(request);
  app->Module<Stage::AssetSystem>().RaiseLowMemory();
  EXPECT_TRUE(log.Has("内存低，卸载资源！"));
  app->RunFrames(1);
  EXPECT_EQ(request->loadState(), LoadState::Unload);
}

TEST(ReferenceTest, CountsAndSceneObjectBindings) {
  Stage::App app;
  LogCapture log;
  AssetRequest request;
  request.name = "x";
  // Releasing without a holder does not stop at 0: the count goes to -1, which is logged and still
  // counts as unused.
  request.Release();
  EXPECT_EQ(request.refCount, -1);
  EXPECT_TRUE(request.IsUnused());
  EXPECT_TRUE(log.Has("Release: x refCount < 0"));

  // The first binding turns one holder's reference into the objects' one; once the objects
  // are gone, only the other holders' references are left.
  struct Case {
    std::int32_t holders;
    std::int32_t bound;  // after binding one object
    std::int32_t left;   // once it is destroyed
  };
  // With no holder, binding adds the objects' reference, 0 to 1. With 3 holders one reference is
  // taken over, so the count stays 3 and falls to 2 when the object is gone.
  for (const Case c : {Case{0, 1, 0}, Case{1, 1, 0}, Case{2, 2, 1}, Case{3, 3, 2}}) {
    SCOPED_TRACE(c.holders);
    AssetRequest held;
    held.refCount = c.holders;
    auto& object = Stage::SceneObject::Create("O");
    held.Require(object);
    EXPECT_EQ(held.refCount, c.bound);
    EXPECT_EQ(held.requireCount(), 1u);
    Stage::DestroyImmediate(object);
    held.UpdateRequires();
    EXPECT_EQ(held.requireCount(), 0u);
    EXPECT_EQ(held.refCount, c.left);
    EXPECT_EQ(held.IsUnused(), c.left == 0);
  }

  AssetRequest held;
  held.refCount = 2;
  auto& a = Stage::SceneObject::Create("A");
  auto& b = Stage::SceneObject::Create("B");
  held.Require(a);
  EXPECT_EQ(held.refCount, 2);
  EXPECT_EQ(held.requireCount(), 1u);
  held.Require(b);
  // Bound objects share one reference, so binding a second object gives up another holder's: 2
  // holders become one holder plus the objects (2), then the objects alone (1).
  EXPECT_EQ(held.refCount, 1);
  Stage::DestroyImmediate(b);
  // The clean-up stops at a live object: a was bound first and is alive, so the dead b stays in
  // the count. When a goes too, both are removed and the shared reference is dropped, 1 to 0.
  held.UpdateRequires();
  EXPECT_EQ(held.requireCount(), 2u) << "a live object first stops the clean-up";
  Stage::DestroyImmediate(a);
  held.UpdateRequires();
  EXPECT_EQ(held.requireCount(), 0u);
  EXPECT_EQ(held.refCount, 0);
}

struct FixedProgress : BundleRequest {
  float value;
  explicit FixedProgress(float v) : value(v) {}
  [[nodiscard]] float progress() const override { return value; }
};

TEST(ProgressTest, WaitingForBundlesIsThreeTenthsOfTheirMean) {
  BundleRequestPtr bundle = std::make_shared<FixedProgress>(0.5f);
  std::vector<BundleRequestPtr> children{std::make_shared<FixedProgress>(1.0f)};
  // (0.5 + 1.0) / 2 = 0.75, and 0.75 * 0.3 = 0.225; without children it is 0.5 * 0.3 = 0.15. With
  // no bundle there is nothing to wait for, so the result is 1.
  EXPECT_FLOAT_EQ(BundlesProgress(bundle, children), 0.225f);
  EXPECT_FLOAT_EQ(BundlesProgress(bundle, {}), 0.15f);
  EXPECT_FLOAT_EQ(BundlesProgress(nullptr, {}), 1.0f);
}

}  // namespace
