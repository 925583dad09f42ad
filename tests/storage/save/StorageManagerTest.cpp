// Whole saves with their backups on a real save folder: the raw bytes and the backup equal
// after every save, a save that cannot be read replaced by its backup, and what happens when
// neither is there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "stage/paths/Paths.h"
#include "stage/time/App.h"
#include "storage/save/StorageManager.h"
#include "tests/support/Files.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Framework::Storage::StorageManager;

std::string FileBytes(const fs::path& path) { return Testing::ReadFile(path); }

class StorageManagerTest : public ::testing::Test {
 protected:
  // The paths are switched before the manager is asked for, because the tests expect its folder to
  // lie under the temporary root.
  void SetUp() override {
    Stage::Paths::SetCurrent(Stage::Paths::UnderRoot(temp.path()));
    manager = &StorageManager::Instance();
  }
  void TearDown() override { Stage::Paths::SetCurrent(previous); }
  [[nodiscard]] fs::path Folder() const { return manager->stashSettings.folder; }

  // Members are built in this order before SetUp runs, so this holds the paths in force before the
  // switch. They are destroyed in reverse after TearDown, so the temporary folder outlives the
  // app.
  Stage::Paths previous = Stage::Paths::Current();
  Testing::TempDir temp;
  Stage::App app;
  Testing::LogCapture log{Testing::LogCapture::Echo::Quiet};
  StorageManager* manager = nullptr;
};

TEST_F(StorageManagerTest, ASaveAndItsBackupHoldTheExactBytes) {
  EXPECT_TRUE(log.Has("Stash Init Success!"));
  EXPECT_EQ(Folder(), temp.path() / "data" / Stage::StashSettings::FOLDER_NAME);
  // The explicit length carries the text past its zero byte: 12 for the braces and their content,
  // 1 newline, 3 for the character, 1 zero and 4 for "tail" make 21. Without it the view would end
  // after 16.
  manager->Save(std::string_view("{\"coins\":12}\n\xe4\xb8\xad\0tail", 21), "slots/one.sav");
  const std::string expected("{\"coins\":12}\n\xe4\xb8\xad\0tail", 21);
  EXPECT_EQ(FileBytes(Folder() / "slots/one.sav"), expected);
  EXPECT_EQ(FileBytes(Folder() / "slots/one.sav.bac"), expected);
  EXPECT_EQ(manager->Load("slots/one.sav"), expected);

  const std::vector<std::uint8_t> bytes = {0, 255, 1, 254};
  manager->SaveBytes(bytes, "raw.bin");
  EXPECT_EQ(FileBytes(Folder() / "raw.bin"), std::string("\0\xff\x01\xfe", 4));
  EXPECT_EQ(FileBytes(Folder() / "raw.bin.bac"), std::string("\0\xff\x01\xfe", 4));
  EXPECT_EQ(manager->LoadBytes("raw.bin"), bytes);
}

TEST_F(StorageManagerTest, AnUnreadableSaveIsReplacedByItsBackup) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& save)> damage;
  };
  const Case cases[] = {
      {"the save is gone", [](const fs::path& save) { fs::remove(save); }},
      // A sealed save with one byte changed does not open: the backup does.
      {"a changed byte of a sealed save",
       [](const fs::path& save) {
         // Opening for both reading and writing keeps the old content, so one byte changes and the
         // length stays; opening for output alone would empty the file.
         std::fstream file(save, std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(40);
         file.put('\x5a');
       }},
      {"a sealed save cut short", [](const fs::path& save) { fs::resize_file(save, 20); }},
  };
  manager->stashSettings.password = "hunter2";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    manager->Save("first generation", "progress");
    // The second save shows that the backup follows the newest save: a backup lagging one behind
    // would bring back "first generation".
    manager->Save("second generation", "progress");
    const fs::path save = Folder() / "progress";
    // Taken before the damage, as raw sealed bytes. Load must put exactly these back in the save
    // and leave the backup as it was.
    const std::string backupBytes = FileBytes(Folder() / "progress.bac");
    c.damage(save);
    EXPECT_EQ(manager->Load("progress"), "second generation");
    EXPECT_EQ(FileBytes(save), backupBytes);
    EXPECT_EQ(FileBytes(Folder() / "progress.bac"), backupBytes);
    EXPECT_TRUE(log.Errors().empty());
  }
  manager->stashSettings.password.clear();
}

TEST_F(StorageManagerTest, WithNeitherSaveNorBackupLoadIsNone) {
  EXPECT_EQ(manager->Load("never.sav"), std::nullopt);
  EXPECT_EQ(manager->LoadBytes("never.sav"), std::nullopt);
  EXPECT_TRUE(log.Errors().empty()) << "a missing save is not an error";

  manager->stashSettings.password = "pw";
  manager->Save("x", "sealed");
  // The backup has to go as well, or Load would recover "x" from it and the garbage would go
  // unnoticed.
  fs::remove(Folder() / "sealed.bac");
  std::ofstream(Folder() / "sealed", std::ios::binary) << "garbage";
  EXPECT_EQ(manager->Load("sealed"), std::nullopt);
  manager->stashSettings.password.clear();

  // A wrong password reads nothing, and the sealed bytes stay as they were.
  manager->stashSettings.password = "right";
  manager->Save("secret", "locked");
  const std::string sealed = FileBytes(Folder() / "locked");
  manager->stashSettings.password = "wrong";
  // Both files exist here, but both were sealed under the other password, so falling back to the
  // backup does not help.
  EXPECT_EQ(manager->Load("locked"), std::nullopt);
  manager->stashSettings.password = "right";
  EXPECT_EQ(manager->Load("locked"), "secret");
  // Loading under the wrong password must not have rewritten the save; otherwise the right one
  // could no longer open the same bytes.
  EXPECT_EQ(FileBytes(Folder() / "locked"), sealed);
  manager->stashSettings.password.clear();
}

TEST_F(StorageManagerTest, DeleteRemovesTheSaveAndItsBackupEitherMayBeMissing) {
  manager->Save("a", "one");
  manager->Delete("one");
  EXPECT_FALSE(fs::exists(Folder() / "one"));
  EXPECT_FALSE(fs::exists(Folder() / "one.bac"));

  manager->Save("b", "two");
  fs::remove(Folder() / "two");
  manager->Delete("two");
  EXPECT_FALSE(fs::exists(Folder() / "two.bac"));
  EXPECT_NO_THROW(manager->Delete("three"));

  manager->Save("c", "four");
  manager->Save("d", "four");
  // An edit behind the manager's back changes the save alone, leaving "d" in the backup. Backup
  // must then overwrite that older copy with "edited".
  std::ofstream(Folder() / "four", std::ios::binary) << "edited";
  manager->Backup("four");
  EXPECT_EQ(FileBytes(Folder() / "four.bac"), "edited");
}

TEST_F(StorageManagerTest, UnsafeNamesAndFailedWritesAreErrorsForTheCaller) {
  // A climb out of the folder, an absolute path and an empty name: Save throws for each, while
  // Load answers none.
  for (const char* name : {"../escape", "/etc/passwd", ""}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(manager->Save("x", name), Stage::StashError);
    EXPECT_EQ(manager->Load(name), std::nullopt);
  }
  EXPECT_FALSE(fs::exists(temp.path() / "data" / "escape"));
  // A folder already stands where the file should go, so the write itself fails although the name
  // is acceptable.
  fs::create_directories(Folder() / "taken");
  EXPECT_THROW(manager->Save("x", "taken"), Stage::StashError);
}

}  // namespace
