#include "stage/files/AtomicWrite.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "Files.h"
#include "TempDir.h"
#include "tests/support/Process.h"

namespace fs = std::filesystem;
using Stage::Files::WriteAtomically;

namespace {

// Sorted because directory iteration has no fixed order and the tests compare whole lists.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(AtomicWriteTest, ReplacesTheFileWholeAndLeavesNothingBeside) {
  Testing::TempDir dir;
  Testing::WriteFile(dir / "level.json", "old");
  const std::vector<std::uint8_t> head{'<', '>'};
  // The content is a list of spans written one after the other: "<>" and then its first byte again
  // give "<><".
  ASSERT_EQ(WriteAtomically(dir / "level.json", {head, Stage::Files::ByteSpan(head).first(1)}), "");
  EXPECT_EQ(Testing::ReadFile(dir / "level.json"), "<><");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"level.json"});
}

TEST(AtomicWriteTest, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  Testing::TempDir dir;
  const std::string old(3000, 'o');
  Testing::WriteFile(dir / "out.json", old);
  std::string error;
  {
    // Limits this save alone. The 5000 new bytes pass the 1000 allowed, so the write breaks off
    // partway, with the old 3000 bytes still to be kept.
    const Testing::FileSizeLimit limit(1000);  // a disk that fills after 1000 bytes
    error = WriteAtomically(dir / "out.json", std::string(5000, 'n'));
  }
  EXPECT_EQ(error, "cannot write " + (dir / "out.json").string() + ": File too large");
  EXPECT_EQ(Testing::ReadFile(dir / "out.json"), old);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out.json"});
}

TEST(AtomicWriteTest, KeepsThePermissionsOfTheFileItReplaces) {
  Testing::TempDir dir;
  Testing::WriteFile(dir / "run.sh", "#!/bin/sh\n");
  // Mode 0740 has an execute bit, which a plainly created file lacks, so finding it afterwards
  // shows that the mode was carried over.
  fs::permissions(dir / "run.sh", fs::perms::owner_all | fs::perms::group_read);
  ASSERT_EQ(WriteAtomically(dir / "run.sh", std::string_view("#!/bin/sh\nexit 0\n")), "");
  EXPECT_EQ(fs::status(dir / "run.sh").permissions(), fs::perms::owner_all | fs::perms::group_read);
}

TEST(AtomicWriteTest, RefusesTargetsThatAreNotRegularFiles) {
  Testing::TempDir dir;
  Testing::WriteFile(dir / "elsewhere.txt", "keep");
  fs::create_symlink(dir / "elsewhere.txt", dir / "link");
  fs::create_directory(dir / "folder");
  // Nobody reads from this FIFO, so a plain open for writing would hang the test; the kind has to
  // be found out without one.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const struct {
    fs::path path;
    std::string kind;
  } cases[] = {{dir / "link", "a symbolic link"},
               {dir / "folder", "a folder"},
               {dir / "fifo", "a FIFO"},
               {"/dev/null", "a device"}};
  for (const auto& c : cases) {
    const std::string error = WriteAtomically(c.path, std::string_view("new"));
    EXPECT_EQ(error, "cannot write " + c.path.string() + ": it is " + c.kind + ", not a regular file") << c.path;
  }
  // The link is refused and not followed: its target keeps its text and the link itself is not
  // replaced.
  EXPECT_EQ(Testing::ReadFile(dir / "elsewhere.txt"), "keep");
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"elsewhere.txt", "fifo", "folder", "link"}));
}

TEST(AtomicWriteTest, ASaveRemovesTemporariesOfDeadWritersOnly) {
  Testing::TempDir dir;
  const std::string dead = std::to_string(Testing::EndedProcessId());
  const std::string alive = std::to_string(::getpid());
  const std::string parent = std::to_string(::getppid());
  for (const std::string& name :
       std::vector<std::string>{"a.json.saving-" + dead + "-0", "b.png.saving-" + dead + "-17",
                                "c.json.saving-" + alive + "-3", "d.json.saving-" + parent + "-1",
                                std::string("e.saving-x-1"), "notes.saving-" + dead, "f.json.saving-" + parent + "-9"})
    Testing::WriteFile(dir / name, "part");
  fs::create_directory(dir / ("staging.saving-" + dead + "-2"));
  Testing::WriteFile(dir / ("staging.saving-" + dead + "-2") / "inner", "x");
  // Writers at work hold their temporaries locked. "f" names a running process but nobody
  // holds it: its writer died and its process id went to another process since.
  std::vector<int> held;
  for (const std::string& name : {"c.json.saving-" + alive + "-3", "d.json.saving-" + parent + "-1"}) {
    held.push_back(::open((dir / name).c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(held.back(), LOCK_EX), 0);
  }

  ASSERT_EQ(WriteAtomically(dir / "new.json", std::string_view("{}")), "");
  EXPECT_EQ(Names(dir.path()),
            (std::vector<std::string>{"c.json.saving-" + alive + "-3", "d.json.saving-" + parent + "-1", "e.saving-x-1",
                                      "new.json", "notes.saving-" + dead}));
  for (const int fd : held) ::close(fd);
}

TEST(AtomicWriteTest, AMissingFolderIsAnErrorNamingThePath) {
  Testing::TempDir dir;
  // Missing parent folders are not created.
  const std::string error = WriteAtomically(dir / "no/such/out.json", std::string_view("{}"));
  EXPECT_EQ(error, "cannot write " + (dir / "no/such/out.json").string() +
                       ": cannot create a file in its folder: No such file or directory");
}
