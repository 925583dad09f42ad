/*
 * Checks ReadWholeText and ReadWholeFile, whose result tests false on failure, with the reason and
 * the path in error. Symbolic links are followed, and what they lead to decides whether reading is
 * allowed.
 */
#include "stage/files/ReadFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "Files.h"
#include "TempDir.h"

namespace fs = std::filesystem;

TEST(ReadFileTest, ReadsTheWholeFileThroughLinks) {
  Testing::TempDir dir;
  // 204807 bytes, no multiple of a usual block size, so a lost last piece would show.
  const std::string big(200 * 1024 + 7, 'x');
  Testing::WriteFile(dir / "big.bin", big);
  fs::create_symlink(dir / "big.bin", dir / "link");
  std::string error;
  const auto text = Stage::Files::ReadWholeText(dir / "link", error);
  ASSERT_TRUE(text) << error;
  EXPECT_EQ(*text, big);
  const auto bytes = Stage::Files::ReadWholeFile(dir / "big.bin", error);
  ASSERT_TRUE(bytes) << error;
  EXPECT_EQ(bytes->size(), big.size());
}

// Files of the system report a size of 0 and still have content.
TEST(ReadFileTest, ReadsFilesWhoseReportedSizeIsWrong) {
  // Read through a stream because the command line depends on how the test was started. Its
  // arguments end in zero bytes, so the text must not stop at the first one.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::ostringstream read;
  read << in.rdbuf();
  const std::string expected = read.str();
  ASSERT_GT(expected.size(), 1u);
  std::string error;
  const auto text = Stage::Files::ReadWholeText("/proc/self/cmdline", error);
  ASSERT_TRUE(text) << error;
  EXPECT_EQ(*text, expected);
}

TEST(ReadFileTest, NamesTheRealProblem) {
  Testing::TempDir dir;
  fs::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);  // no writer: opening it must not wait
  // Judged by its target, yet reported under the link's own path.
  fs::create_symlink(dir / "folder", dir / "link-to-folder");
  const struct {
    fs::path path;
    std::string error;
  } cases[] = {
      {dir / "missing.json", "no such file"},
      {dir / "folder", "it is a folder, not a regular file"},
      {dir / "link-to-folder", "it is a folder, not a regular file"},
      {dir / "fifo", "it is a FIFO, not a regular file"},
      {"/dev/zero", "it is a device, not a regular file"},
      // A regular file whose read fails, even for root.
      {"/proc/self/mem", "Input/output error"},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so an earlier message cannot pass for this one.
    std::string error;
    EXPECT_FALSE(Stage::Files::ReadWholeFile(c.path, error)) << c.path;
    EXPECT_EQ(error, "cannot read " + c.path.string() + ": " + c.error);
  }
}
