// An update whose run is killed in the middle of the bundle batch: the stored content version
// stays the installed one, the next start fetches what is missing, and an app that meanwhile
// ships the version that was cut replaces the older update's bundles with its own.
#include <gtest/gtest.h>

#include "stage/prefs/Prefs.h"
#include "tests/update/updater/UpdaterFixture.h"

namespace UpdaterTest {
namespace {

using Game::UpdateStatus;
using hoard::Assets;

class KilledUpdateTest : public UpdaterFixture {
 protected:
  fs::path killed = dir / "killed";

  // The writable folders as a run killed at this moment leaves them: the partial downloads, and
  // the preference store as committed (each of its writes is committed before it returns).
  void KillHere() {
    fs::remove_all(killed);
    for (const fs::path& folder : {paths.dataDir, paths.cacheDir}) {
      const fs::path copy = killed / folder.filename();
      fs::create_directories(copy);
      for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().filename() == std::string(Stage::Prefs::FILE_NAME) + "-shm") continue;
        const fs::path to = copy / fs::relative(entry.path(), folder);
        if (entry.is_directory())
          fs::create_directories(to);
        else
          fs::copy_file(entry.path(), to);
      }
    }
  }
  // Started again on what the kill left; `meanwhile` changes the app before it starts.
  void StartAfterKill(const std::function<void()>& meanwhile = {}) {
    Restart([&] {
      for (const fs::path& folder : {paths.dataDir, paths.cacheDir}) {
        fs::remove_all(folder);
        fs::copy(killed / folder.filename(), folder, fs::copy_options::recursive);
      }
      if (meanwhile) meanwhile();
    });
  }

  // Runs an update whose "news" bundle trickles in, until part of it has arrived.
  void UpdateUntilNewsIsPartly(const fs::path& partial) {
    Serve({.slowPrefix = "/game/1.0.0/Linux/news", .rate = "40k"});
    AddUpdater();
    ASSERT_TRUE(Pump([&] { return updater->status() == UpdateStatus::DownloadFiles && Held(partial) > 20000; }));
    ASSERT_FALSE(updater->finished());
  }

  // Version 1.0.2 built as the server holds it and as a later app ships it.
  [[nodiscard]] static std::vector<std::pair<std::string, std::string>> Version3Files() {
    return {{kNext, NextScene("one")}, {kLevel, "level three"}, {kNews, Testing::SomeBytes(300000, 9)}};
  }
  void PutVersion3OnServer() {
    const fs::path out = www.parent_path() / "server-build";
    fs::remove_all(out);
    Build(out, Recipe("1.0.2", true), Version3Files());
    fs::copy(out / "server", version / "Linux", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    WriteUpdateJson(true);
  }
};

TEST_F(KilledUpdateTest, TheNextStartFetchesWhatTheKilledRunMissed) {
  PutVersion2OnServer(true, Testing::SomeBytes(300000, 7));
  const fs::path partial = Temp(version / "Linux/news");
  UpdateUntilNewsIsPartly(partial);
  EXPECT_EQ(Stage::Prefs::Shared().GetString("version"), "1.0.0") << "nothing of 1.0.1 is installed yet";
  KillHere();

  StartAfterKill();
  EXPECT_EQ(Stage::Prefs::Shared().GetString("version"), "1.0.0");
  EXPECT_EQ(Assets::currentVersions()->ver, "1.0.0");
  EXPECT_EQ(AssetText(kLevel), "level one");
  const std::int64_t kept = Held(partial);
  ASSERT_GT(kept, 0);

  Serve();
  AddUpdater();
  ASSERT_TRUE(RunUpdate());
  EXPECT_FALSE(updater->cancelled());
  const auto answers = Answers("/game/1.0.0/Linux/news");
  ASSERT_EQ(answers.size(), 1u) << server->accessLog();
  EXPECT_TRUE(answers[0].starts_with("/game/1.0.0/Linux/news \"bytes=" + std::to_string(kept) + "-\" 206"))
      << answers[0];
  for (const char* bundle : {"levels", "news"})
    EXPECT_EQ(ReadFile(Bundle(bundle)), ReadFile(version / "Linux" / bundle)) << bundle;
  for (const char* file : {"main", "config", "data/cfg"}) EXPECT_EQ(ReadFile(Data(file)), ReadFile(version / file));
  EXPECT_EQ(Stage::Prefs::Shared().GetString("version"), "1.0.1");
  EXPECT_EQ(AssetText(kLevel), "level one, better");
}

// 1.0.1 installed, 1.0.2 cut by the kill, then the app is replaced by one that ships 1.0.2
// and starts without the server: its own bundles are loaded, not those 1.0.1 installed.
TEST_F(KilledUpdateTest, AnAppShippingTheCutVersionReplacesTheOlderUpdate) {
  PutVersion2OnServer();
  AddUpdater();
  ASSERT_TRUE(RunUpdate());
  ASSERT_FALSE(updater->cancelled());
  ASSERT_EQ(Stage::Prefs::Shared().GetString("version"), "1.0.1");
  Restart();

  PutVersion3OnServer();
  UpdateUntilNewsIsPartly(Temp(version / "Linux/news"));
  KillHere();

  const std::string url = ServerUrl();
  server.reset();
  StartAfterKill([&] { Build(paths.contentDir, Recipe("1.0.2", true), Version3Files()); });
  EXPECT_EQ(Stage::Prefs::Shared().GetString("version"), "1.0.2");
  EXPECT_EQ(Assets::currentVersions()->ver, "1.0.2");
  EXPECT_FALSE(fs::exists(Bundle("levels"))) << "the older update's copy of a shipped bundle goes";
  AddUpdater(url);
  ASSERT_TRUE(RunUpdate(0.1));
  EXPECT_TRUE(updater->cancelled()) << "no server";
  EXPECT_EQ(AssetText(kLevel), "level three");
  EXPECT_TRUE(AssetText(kNews) == Testing::SomeBytes(300000, 9)) << "the shipped news";
}

}  // namespace
}  // namespace UpdaterTest
