#include "stage/files/OutputFolder.h"

#include <gtest/gtest.h>

#include "Files.h"
#include "TempDir.h"

namespace fs = std::filesystem;
using Stage::Files::PrepareOutputInside;

TEST(OutputFolderTest, MakesTheFoldersOnTheWay) {
  Testing::TempDir dir;
  ASSERT_EQ(PrepareOutputInside(dir.path(), "data/app/main"), "");
  EXPECT_TRUE(fs::is_directory(dir / "data/app"));
  EXPECT_FALSE(fs::exists(dir / "data/app/main"));
}

TEST(OutputFolderTest, NothingIsFollowedOutOfTheFolder) {
  Testing::TempDir dir;
  fs::create_directories(dir / "outside");
  fs::create_directories(dir / "out");
  fs::create_symlink(dir / "outside", dir / "out/data");
  Testing::WriteFile(dir / "out/file", "a file");
  fs::create_symlink(dir / "outside/x", dir / "out/x");
  const struct {
    fs::path relative;
    std::string error;
  } cases[] = {
      {"data/app/main", "cannot write into " + (dir / "out/data").string() +
                            ": it is a symbolic link, not a folder; nothing is written through it"},
      {"file/main", "cannot write into " + (dir / "out/file").string() +
                        ": it is a regular file, not a folder; nothing is written through it"},
      {"x", "cannot write " + (dir / "out/x").string() + ": it is a symbolic link, not a regular file"},
      {"../outside/main",
       "cannot write " + (dir / "out/../outside/main").string() + ": it leaves " + (dir / "out").string()},
  };
  for (const auto& c : cases) EXPECT_EQ(PrepareOutputInside(dir / "out", c.relative), c.error) << c.relative;
  EXPECT_TRUE(fs::is_empty(dir / "outside"));
}
