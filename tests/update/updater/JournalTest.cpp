// The install journal: a run that ended between writing it and removing it has its moves
// finished at the next start, and an entry that points outside the app's folders is refused.
#include <gtest/gtest.h>

#include "assets/download/Utility.h"
#include "stage/prefs/Prefs.h"
#include "tests/support/ContentAppFixture.h"
#include "tests/support/Files.h"
#include "update/updater/InstallJournal.h"

namespace {

namespace fs = std::filesystem;
using Game::InstallJournal;
using Game::InstallMove;
using Testing::ReadFile;
using Testing::WriteFile;

struct JournalTest : Testing::ContentAppFixture {
  // A verified download in the temporary folder, named by its CRC text.
  InstallMove Downloaded(std::string_view bytes, const fs::path& target) {
    const std::string crc = hoard::Utility::GetCRC32Hash(bytes);
    WriteFile(paths.cacheDir / crc, bytes);
    return {(paths.cacheDir / crc).string(), target.string(), crc};
  }
};

TEST_F(JournalTest, AnInterruptedInstallationIsFinishedAtTheNextStart) {
  const fs::path main = paths.dataDir / "main", bundle = paths.dataDir / "Bundles/levels",
                 moved = paths.dataDir / "Bundles/news", lost = paths.dataDir / "Bundles/lost";
  WriteFile(main, "scripts one");
  WriteFile(lost, "lost one");
  std::vector<InstallMove> moves = {Downloaded("scripts two", main), Downloaded("levels two", bundle),
                                    Downloaded("news two", moved), Downloaded("lost two", lost)};
  ASSERT_EQ(InstallJournal::Begin(moves), "");
  // The run placed "news" and lost the download of "lost" before it ended.
  fs::rename(moves[2].temp, moved);
  fs::remove(moves[3].temp);
  EXPECT_TRUE(InstallJournal::Recover());
  EXPECT_EQ(ReadFile(main), "scripts two");
  EXPECT_EQ(ReadFile(bundle), "levels two");
  EXPECT_EQ(ReadFile(moved), "news two");
  EXPECT_EQ(ReadFile(lost), "lost one") << "nothing to place it from";
  for (const auto& move : {moves[0], moves[1], moves[2]}) {
    EXPECT_EQ(Stage::Prefs::Shared().GetString(move.target), move.hash) << move.target;
    EXPECT_FALSE(fs::exists(move.temp)) << move.temp;
  }
  EXPECT_EQ(Stage::Prefs::Shared().GetString(lost.string()), "") << "so the next update fetches it again";
  EXPECT_EQ(log.Count("cannot finish installing " + lost.string()), 1);
  EXPECT_FALSE(fs::exists(InstallJournal::Path()));
  EXPECT_FALSE(InstallJournal::Recover()) << "done once";
}

TEST_F(JournalTest, EntriesOutsideTheAppsFoldersAreRefused) {
  const fs::path outside = dir / "elsewhere/file";
  WriteFile(outside, "keep me");
  const auto inCache = Downloaded("bytes", outside);
  const InstallMove cases[] = {
      inCache,                                                           // target outside the data folder
      {outside.string(), (paths.dataDir / "x").string(), inCache.hash},  // download outside the cache
      {inCache.temp, (paths.dataDir / "../elsewhere/file").string(), inCache.hash},
      {inCache.temp, (paths.dataDir / "y").string(), "../../x"},  // not a CRC text
  };
  for (const auto& move : cases) {
    ASSERT_EQ(InstallJournal::Begin({move}), "");
    EXPECT_TRUE(InstallJournal::Recover());
    EXPECT_EQ(ReadFile(outside), "keep me");
    EXPECT_FALSE(fs::exists(paths.dataDir / "x"));
    EXPECT_FALSE(fs::exists(paths.dataDir / "y"));
  }
  EXPECT_TRUE(fs::exists(inCache.temp));
  EXPECT_EQ(log.Count("install journal entry refused"), 4);
}

TEST_F(JournalTest, ADamagedJournalIsRemovedAndChangesNothing) {
  const fs::path main = paths.dataDir / "main";
  WriteFile(main, "scripts one");
  WriteFile(InstallJournal::Path(), "[{\"temp\": ");
  EXPECT_TRUE(InstallJournal::Recover());
  EXPECT_EQ(ReadFile(main), "scripts one");
  EXPECT_FALSE(fs::exists(InstallJournal::Path()));
}

}  // namespace
