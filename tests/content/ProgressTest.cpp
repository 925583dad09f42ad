// The demo game's progress on a real save folder: wins open the next level and keep the best
// stars, coins come and go, and all of it reads back after a restart; a damaged save costs only
// what is damaged.
#include <gtest/gtest.h>

#include <filesystem>

#include "ScriptsFixture.h"
#include "storage/save/StorageManager.h"
#include "tests/support/Files.h"

namespace ContentTest {
namespace {

using ProgressTest = ScriptsFixture;

// Each row: Lua run on the loaded progress, then what the progress reads (after a restart).
TEST_F(ProgressTest, WinsAndSpendingAreSavedAndReadBackAfterARestart) {
  // The purse holds 30 + 5 + 10 = 45 when 46 is asked for, so the refusal is tested one coin past
  // the limit. The refused win on level 4 must add neither its stars nor its 100 coins.
  Run(R"(
    local progress = require("app.progress")
    progress.load()
    assert(progress.levelCount() == 20)
    assert(progress.isUnlocked(1) and not progress.isUnlocked(2), "a new game opens level 1 only")
    assert(progress.stars(1) == 0 and progress.coins() == 0)

    assert(progress.recordWin(1, 2, 30))
    assert(progress.recordWin(1, 1, 5), "a replay with fewer stars keeps the best")
    assert(progress.recordWin(2, 3, 10))
    assert(not progress.recordWin(4, 3, 100), "level 4 is not open yet")
    assert(not progress.spendCoins(46), "more than held")
    assert(progress.spendCoins(20))
  )");
  Restart();
  // Level 4 must still read 0 stars and locked: the win on level 2 opened level 3 and nothing
  // beyond it.
  Run(R"(
    local progress = require("app.progress")
    progress.load()
    local want = { [1] = 2, [2] = 3, [3] = 0, [4] = 0 }
    for n, stars in pairs(want) do
      assert(progress.stars(n) == stars, "level " .. n .. ": " .. progress.stars(n) .. " stars")
    end
    assert(progress.isUnlocked(3) and not progress.isUnlocked(4), "each won level opens the next")
    assert(progress.coins() == 25, "30 + 5 + 10 - 20, got " .. progress.coins())
  )");
}

TEST_F(ProgressTest, TheLastLevelOpensNothingFurtherAndLevelsOutsideTheSetAreNeverOpen) {
  // The wins go in rising order because each one opens the next level, and at one coin each they
  // leave 20. The string "2" is refused although level 2 is open, so a level must be a whole
  // number and not text that looks like one.
  Run(R"(
    local progress = require("app.progress")
    for n = 1, 20 do assert(progress.recordWin(n, 3, 1), "level " .. n) end
    for _, n in ipairs({ 0, 21, -1, 1.5, "2" }) do
      assert(not progress.isUnlocked(n), tostring(n))
      assert(progress.stars(n) == 0 and not progress.recordWin(n, 3, 1), tostring(n))
    end
    assert(progress.isUnlocked(20) and progress.coins() == 20)
    assert(progress.recordWin(7, 9, -5), "stars above three count as three; no coins are taken")
    assert(progress.stars(7) == 3 and progress.coins() == 20)
  )");
}

TEST_F(ProgressTest, ADamagedSaveStartsAfreshOnlyWhereItIsDamaged) {
  const auto folder = Framework::Storage::StorageManager::Instance().stashSettings.folder;
  // Each field is mended by itself. In the second case 99 unlocked becomes 20, -4 coins become 0,
  // and the stars 5, "x", 2 read as 3, 0, 2. In the third, 12.5 coins and stars given as an object
  // are dropped, while the 3 unlocked levels are kept.
  const struct {
    const char* save;
    const char* expect;  // Lua condition on `progress`
  } cases[] = {
      {"not json at all", "progress.isUnlocked(1) and not progress.isUnlocked(2) and progress.coins() == 0"},
      {R"({"unlocked": 99, "coins": -4, "stars": [5, "x", 2]})",
       "progress.isUnlocked(20) and progress.coins() == 0 and progress.stars(1) == 3 and progress.stars(2) == 0 "
       "and progress.stars(3) == 2"},
      {R"({"unlocked": 3, "coins": 12.5, "stars": {}})",
       "progress.isUnlocked(3) and not progress.isUnlocked(4) and progress.coins() == 0 and progress.stars(1) == 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.save);
    Testing::WriteFile(folder / "progress.json", c.save);
    // The .bac file gets the same text, so whichever of the two is read, load() meets this case's
    // damage.
    Testing::WriteFile(folder / "progress.json.bac", c.save);
    // `expect` is pasted into the assert as Lua source, so it must be a single expression on
    // `progress`.
    Run(std::string("local progress = require('app.progress'); progress.load(); assert(") + c.expect + ")");
  }
}

TEST_F(ProgressTest, ASaveThatCannotBeWrittenIsReportedAndTheProgressStaysInPlay) {
  const auto folder = Framework::Storage::StorageManager::Instance().stashSettings.folder;
  // With a plain file at the folder's path, no save can be created beneath it. The folder has to
  // go first, since a directory cannot be written as a file.
  std::filesystem::remove_all(folder);
  Testing::WriteFile(folder, "a file where the save folder goes");
  // `print` is replaced before the module is used, so every report lands in `said`. recordWin
  // still returns true when its progress cannot be stored; only save() gives the failure back. The
  // `true` passed to find makes it search for plain text, not a pattern.
  Run(R"(
    local said = {}
    print = function(...) said[#said + 1] = table.concat({ ... }, " ") end
    local progress = require("app.progress")
    assert(progress.recordWin(1, 3, 10), "the win counts")
    assert(progress.stars(1) == 3 and progress.isUnlocked(2) and progress.coins() == 10)
    assert(not progress.save())
    assert(#said >= 2 and said[#said]:find("cannot write the save", 1, true), said[#said])
  )");
}

}  // namespace
}  // namespace ContentTest
