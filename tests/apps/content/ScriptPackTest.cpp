// The script archive and loose script files as the content builder writes them: scrambled
// with the content-file header, the archive a zip of the .lua and .pb files by path.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "TempDir.h"
#include "apps/content/ScriptPack.h"
#include "storage/files/FileUtility.h"
#include "tests/support/Files.h"

namespace fs = std::filesystem;
using Framework::Utility::FileUtility;

namespace {

// Reads through FileUtility, which ties what the content builder writes to what this reader can
// undo.
std::string Unscrambled(const fs::path& file) {
  const auto bytes = FileUtility::DecryptFile(file.string())->bytes();
  return {bytes.begin(), bytes.end()};
}

// Entry names and texts of a zip held in memory.
std::vector<std::pair<std::string, std::string>> ZipEntries(const std::string& bytes) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the buffer. It does not copy it either, so bytes must stay
  // alive until zip_close; a temporary passed by the caller lasts until this function has
  // returned.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  zip_error_fini(&error);
  EXPECT_NE(archive, nullptr);
  std::vector<std::pair<std::string, std::string>> entries;
  // EXPECT_NE records the failure but lets the function go on, so a missing archive has to be
  // handled here; the caller then sees an empty list.
  if (!archive) return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    // libzip counts entries with a signed type, which leaves room for an error value, but takes
    // indexes as unsigned.
    const auto index = static_cast<zip_uint64_t>(i);
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    std::string text;
    char buffer[512];
    // zip_fread returns 0 at the end and -1 on an error, and both end the loop. Appending by
    // length keeps zero bytes, which the .pb entry contains.
    for (zip_int64_t n; (n = zip_fread(file, buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<std::size_t>(n));
    zip_fclose(file);
    entries.emplace_back(zip_get_name(archive, index, 0), text);
  }
  zip_close(archive);
  return entries;
}

int RunTool(const std::string& arguments) {
  const std::string line = std::string(CONTENT_TOOL) + " " + arguments + " >/dev/null 2>&1";
  const int status = std::system(line.c_str());
  // std::system returns a wait status, not the exit code: an exit with 1 arrives as 256, and the
  // macro turns it back into 1.
  return WEXITSTATUS(status);
}

struct ScriptPackTest : ::testing::Test {
  Testing::TempDir dir;
  fs::path source = dir / "scripts";
  fs::path out = dir / "out";
  void SetUp() override {
    Testing::WriteFile(source / "app/main.lua", "require('app.ui.view')");
    Testing::WriteFile(source / "app/ui/view.lua", "return {}");
    // The length is given because the third byte is zero; without it the string would end after
    // two bytes.
    Testing::WriteFile(source / "pb/player.pb", std::string("\x0a\x03\x00\xff", 4));
    // This file and notes.txt must be missing from both the archive and the loose output.
    Testing::WriteFile(source / "README.md", "not a script");
    Testing::WriteFile(source / "app/notes.txt", "not a script either");
  }
};

TEST_F(ScriptPackTest, TheArchiveIsAScrambledZipOfTheScriptsAndDescriptorSetsByPath) {
  const auto result = Content::PackScripts({.source = source, .out = out, .progress = {}});
  ASSERT_EQ(result.error, "");
  EXPECT_EQ(result.entries, (std::vector<std::string>{"app/main.lua", "app/ui/view.lua", "pb/player.pb"}));

  const auto raw = Testing::ReadBytes(out / "main");
  // An ASSERT, because the comparison below reads the header's length from raw without checking
  // its size.
  ASSERT_GE(raw.size(), 4u);
  EXPECT_TRUE(std::equal(FileUtility::head.begin(), FileUtility::head.end(), raw.begin()));
  EXPECT_TRUE(FileUtility::IsFileEncrypt((out / "main").string()));
  EXPECT_FALSE(fs::exists(out / "main.zip.tmp"));

  // Entries are compared by position, so this also pins their order in the archive to the sorted
  // paths.
  const auto entries = ZipEntries(Unscrambled(out / "main"));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0], (std::pair<std::string, std::string>{"app/main.lua", "require('app.ui.view')"}));
  EXPECT_EQ(entries[1].first, "app/ui/view.lua");
  EXPECT_EQ(entries[2], (std::pair<std::string, std::string>{"pb/player.pb", std::string("\x0a\x03\x00\xff", 4)}));

  // The same sources give the same archive.
  ASSERT_EQ(Content::PackScripts({.source = source, .out = dir / "again", .progress = {}}).error, "");
  // The archive must depend on the sources alone: a time of packing or an unsorted folder listing
  // in it would make the bytes differ.
  EXPECT_EQ(Testing::ReadBytes(dir / "again/main"), raw);
}

TEST_F(ScriptPackTest, LooseScriptsAreScrambledUnderDataWithoutTheirSuffix) {
  const auto result = Content::ScrambleLooseScripts({.source = source, .out = out, .progress = {}});
  ASSERT_EQ(result.error, "");
  EXPECT_EQ(result.entries, (std::vector<std::string>{"data/app/main", "data/app/ui/view"}));
  EXPECT_TRUE(FileUtility::IsFileEncrypt((out / "data/app/ui/view").string()));
  EXPECT_EQ(Unscrambled(out / "data/app/ui/view"), "return {}");
  // The header takes 4 bytes and scrambling keeps the length, so the 9 characters of the script
  // give a file of 13 bytes.
  EXPECT_EQ(fs::file_size(out / "data/app/ui/view"), 4u + std::string_view("return {}").size());
  // Descriptor sets go into the archive but not among the loose files, and no empty folder is made
  // for them.
  EXPECT_FALSE(fs::exists(out / "data/pb"));
}

TEST_F(ScriptPackTest, TheToolPacksAndRefusesBadInput) {
  struct Case {
    std::string arguments;
    int exitCode;
  };
  // The refused calls lack an output, name a missing source, or give a file as the source. They
  // come after the good ones and share their output folder, so the checks below also show that the
  // outputs outlast them.
  const Case cases[] = {
      {"scripts " + source.string() + " " + out.string(), 0},
      {"loose-scripts " + source.string() + " " + out.string(), 0},
      {"scripts " + source.string(), 1},
      {"scripts " + (dir / "missing").string() + " " + out.string(), 1},
      {"scripts " + (source / "app/notes.txt").string() + " " + out.string(), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(RunTool(c.arguments), c.exitCode) << c.arguments;
  EXPECT_TRUE(fs::exists(out / "main"));
  EXPECT_TRUE(fs::exists(out / "data/app/main"));

  fs::create_directories(dir / "empty");
  Testing::WriteFile(dir / "empty/only.txt", "x");
  // Called directly and not through RunTool, which throws the message away. A source without
  // scripts is an error, not an empty archive.
  EXPECT_NE(Content::PackScripts({.source = dir / "empty", .out = out, .progress = {}}).error.find("no .lua or .pb"),
            std::string::npos);
}

}  // namespace
