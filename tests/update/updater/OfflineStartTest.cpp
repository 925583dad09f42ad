// After an update, the next start without the content server runs on what the update
// installed: its manifest beside its bundles, its content files in the data folder. An
// installation cut short is finished before the content is read.
#include <gtest/gtest.h>

#include "stage/prefs/Prefs.h"
#include "tests/update/updater/UpdaterFixture.h"
#include "update/updater/InstallJournal.h"

namespace UpdaterTest {
namespace {

using hoard::Assets;

using OfflineStartTest = UpdaterFixture;

TEST_F(OfflineStartTest, AStartWithoutTheServerRunsTheUpdatedContent) {
  PutVersion2OnServer();
  AddUpdater();
  ASSERT_TRUE(RunUpdate());
  ASSERT_FALSE(updater->cancelled());
  EXPECT_EQ(ReadFile(Bundle("versions.bundle")), ReadFile(version / "Linux/versions.bundle"))
      << "the manifest is installed beside its bundles";
  EXPECT_FALSE(fs::exists(Assets::GetDownloadedVersionsPath()));

  const std::string url = ServerUrl();
  server.reset();
  Restart();
  ASSERT_TRUE(Assets::currentVersions());
  EXPECT_EQ(Assets::currentVersions()->ver, "1.0.1");
  AddUpdater(url);
  ASSERT_TRUE(RunUpdate(0.1));
  EXPECT_TRUE(updater->cancelled());
  EXPECT_EQ(Said("没有读取到 update.json 配置，取消更新"), 1);
  EXPECT_EQ(Assets::currentVersions()->ver, "1.0.1");
  EXPECT_EQ(AssetText(kNews), "news!") << "a bundle only the update has";
  EXPECT_EQ(AssetText(kLevel), "level one, better");
  const auto main = Framework::Utility::FileUtility::GetFileRealPath("main", true);
  ASSERT_TRUE(main.has_value());
  EXPECT_EQ(ReadFile(*main), "scripts two");
  ASSERT_TRUE(RunUntil([] { return Stage::Scenes().activeScene().name() == "Next"; }));
}

TEST_F(OfflineStartTest, AnInstallationCutShortIsFinishedBeforeTheContentIsRead) {
  PutVersion2OnServer();
  // The last run verified the update and was moving it into place when it ended: "levels"
  // had gone in, "news" and the manifest had not.
  std::vector<Game::InstallMove> moves;
  for (const char* bundle : {"levels", "news"}) {
    const fs::path served = version / "Linux" / bundle;
    fs::copy_file(served, Temp(served));
    moves.push_back({Temp(served).string(), Bundle(bundle).string(), hoard::Utility::GetCRC32Hash(ReadFile(served))});
  }
  const fs::path manifest = version / "Linux/versions.bundle";
  fs::copy_file(manifest, Assets::GetDownloadedVersionsPath());
  moves.push_back({Assets::GetDownloadedVersionsPath(), Assets::GetInstalledVersionsPath(),
                   hoard::Utility::GetCRC32Hash(ReadFile(manifest))});
  ASSERT_EQ(Game::InstallJournal::Begin(moves), "");
  fs::rename(moves[0].temp, moves[0].target);
  Restart();
  EXPECT_EQ(Assets::currentVersions()->ver, "1.0.0") << "read before the journal is looked at";
  EXPECT_EQ(Stage::Prefs::Shared().GetString("version"), "1.0.0") << "stored once the installation is whole";

  const std::string url = ServerUrl();
  server.reset();
  AddUpdater(url);
  ASSERT_TRUE(RunUpdate(0.1));
  EXPECT_FALSE(fs::exists(Game::InstallJournal::Path()));
  EXPECT_EQ(ReadFile(Assets::GetInstalledVersionsPath()), ReadFile(manifest));
  EXPECT_EQ(Assets::currentVersions()->ver, "1.0.1");
  EXPECT_EQ(Stage::Prefs::Shared().GetString("version"), "1.0.1");
  EXPECT_EQ(AssetText(kNews), "news!");
  EXPECT_EQ(AssetText(kLevel), "level one, better");
}

}  // namespace
}  // namespace UpdaterTest
