/*
 * Drives a stash through real files in a temporary folder, comparing what its reads return with
 * the bytes found on disk. Most tests share a fixture with two stashes over the same folder, one
 * with a password and one without, so a save written by one can be read by the other or damaged
 * behind its back. Failures are expected as StashError, often with a telling part of the message,
 * and are followed by checks that the existing saves are unchanged. The last two tests do without
 * the fixture: one asks the name check directly, the other points the process-wide paths at a
 * temporary root and puts them back.
 */
#include "stage/stash/Stash.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "stage/paths/Paths.h"
#include "stage/stash/SaveName.h"
#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

namespace {

using Stage::Stash;
using Stage::StashError;
using Stage::StashSettings;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Since 131 is odd, each run of 256 bytes holds every byte value once, and i / 256 shifts each run
// by one so that a swapped or repeated block shows. For example, i = 0, 1, 2 give 0, 131, 6, while
// i = 256 gives 1.
std::vector<std::uint8_t> AllByteValues(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + i / 256);
  return bytes;
}

// The folder must be declared before the stashes: their initializers use its path, and being
// destroyed last it outlives them.
class StashTest : public ::testing::Test {
 protected:
  Testing::TempDir temp;
  Stash stash{StashSettings{temp / "saves", {}}};
  Stash sealed{StashSettings{temp / "saves", "correct horse"}};
};

struct Content {
  const char* label;
  std::vector<std::uint8_t> bytes;
};

// Built once on first use. The contents probe the edges of a byte-exact save: no bytes at all,
// text outside ASCII, NULs that would end a C string early, and a larger block.
const std::vector<Content>& Contents() {
  static const std::vector<Content> contents = {
      {"empty", {}},
      {"text", Bytes("{\"level\":12,\"名字\":\"关卡\"}")},
      {"NULs and high bytes", {0, 0xff, 0, 0x80, '\n', 0}},
      {"64 KiB", AllByteValues(64 * 1024)},
  };
  return contents;
}

TEST_F(StashTest, RawSavesKeepTheirBytesOnDiskAndReadBackWithAndWithoutAPassword) {
  for (const auto& [label, bytes] : Contents()) {
    SCOPED_TRACE(label);
    // Each round overwrites the same name, so the 6 bytes that follow the longer text also show
    // that no tail of an older save remains.
    stash.WriteBytes("slot.sav", bytes);
    EXPECT_EQ(Testing::ReadBytes(temp / "saves" / "slot.sav"), bytes);
    EXPECT_EQ(stash.ReadBytes("slot.sav"), bytes);

    sealed.WriteBytes("sealed/slot.sav", bytes);
    EXPECT_EQ(sealed.ReadBytes("sealed/slot.sav"), bytes);
  }
}

TEST_F(StashTest, TextSavesReadBackAsWritten) {
  stash.WriteText("profile/名字.txt", "第一关\nline two\n");
  EXPECT_EQ(stash.ReadText("profile/名字.txt"), "第一关\nline two\n");
  EXPECT_EQ(Testing::ReadBytes(temp / "saves" / "profile" / "名字.txt"), Bytes("第一关\nline two\n"));
}

TEST_F(StashTest, KeyValueSavesAreJsonOnDisk) {
  const nlohmann::json value = {{"coins", 250}, {"name", "小明"}, {"levels", {1, 2, 3}}, {"sound", false}};
  stash.Put("progress", value);
  EXPECT_EQ(stash.Get("progress"), value);

  const auto disk = Testing::ReadBytes(temp / "saves" / "progress");
  // Compared as parsed JSON, so the spacing and key order on disk are free to change.
  EXPECT_EQ(nlohmann::json::parse(disk.begin(), disk.end()), value);

  // A bare number is a complete value too, and it replaces the earlier object instead of merging
  // with it.
  stash.Put("progress", 7);
  EXPECT_EQ(stash.Get("progress"), 7);
}

TEST_F(StashTest, KeyValueSavesRoundTripSealed) {
  sealed.Put("progress", {{"coins", 9}});
  EXPECT_EQ(sealed.Get("progress"), nlohmann::json({{"coins", 9}}));
  const auto disk = Testing::ReadBytes(temp / "saves" / "progress");
  // The key name would stand in the file literally if the JSON were stored unencrypted.
  EXPECT_EQ(std::string(disk.begin(), disk.end()).find("coins"), std::string::npos);
}

TEST_F(StashTest, AFileThatIsNotJsonIsAnErrorForAKeyValueRead) {
  // The closing brace is missing, so the raw write succeeds and only the key-value read, which
  // parses, can fail.
  stash.WriteText("progress", "{\"coins\": 2");
  EXPECT_THAT([&] { (void)stash.Get("progress"); },
              ::testing::ThrowsMessage<StashError>(HasSubstr("not a JSON document")));
}

TEST_F(StashTest, SealedSavesHideTheirContentAndDifferEachTime) {
  sealed.WriteText("slot.sav", "secret level data");
  const auto first = Testing::ReadBytes(temp / "saves" / "slot.sav");
  sealed.WriteText("slot.sav", "secret level data");
  const auto second = Testing::ReadBytes(temp / "saves" / "slot.sav");
  EXPECT_EQ(std::string(first.begin(), first.end()).find("secret"), std::string::npos);
  EXPECT_NE(first, second);  // a fresh salt and nonce every save
}

TEST_F(StashTest, AWrongPasswordOrAMissingPasswordFailsCleanly) {
  sealed.WriteText("slot.sav", "secret level data");
  // Differs from the right password in its last letter only, so a near miss must fail like any
  // other.
  const Stash wrong(StashSettings{temp / "saves", "correct horsf"});
  EXPECT_THAT([&] { (void)wrong.ReadText("slot.sav"); },
              ::testing::ThrowsMessage<StashError>(HasSubstr("wrong password or a damaged save")));
  // Without a password the stored bytes come back as they are, never as the plain text.
  EXPECT_NE(stash.ReadText("slot.sav"), "secret level data");

  // The length rules out a refusal for being too short; the content itself has to be rejected.
  stash.WriteText("plain.sav", "not sealed at all, but long enough to pass for a sealed save");
  EXPECT_THROW((void)sealed.ReadText("plain.sav"), StashError);
}

TEST_F(StashTest, AnyChangedOrMissingByteOfASealedSaveFailsCleanly) {
  sealed.WriteText("slot.sav", "secret level data");
  const fs::path file = temp / "saves" / "slot.sav";
  const auto good = Testing::ReadBytes(file);
  // The magic, the salt, the nonce, the encrypted bytes and the tag.
  for (const std::size_t at : {std::size_t{0}, std::size_t{5}, std::size_t{22}, std::size_t{35}, good.size() - 1}) {
    SCOPED_TRACE(at);
    // Every round starts from the intact bytes, so exactly one bit is wrong at a time and each
    // region is tested alone.
    auto changed = good;
    changed[at] ^= 0x01;
    Testing::WriteFile(file, changed);
    EXPECT_THROW((void)sealed.ReadBytes("slot.sav"), StashError);
  }
  // An empty file, one that ends before the nonce byte changed above, and one that lacks just its
  // last byte.
  for (const std::size_t size : {std::size_t{0}, std::size_t{20}, good.size() - 1}) {
    SCOPED_TRACE(size);
    Testing::WriteFile(file, std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)));
    EXPECT_THROW((void)sealed.ReadBytes("slot.sav"), StashError);
  }
  Testing::WriteFile(file, good);
  // The restored bytes open again, so the failures above came from the damage and not from the
  // password or the setup.
  EXPECT_EQ(sealed.ReadText("slot.sav"), "secret level data");
}

TEST_F(StashTest, AMissingSaveIsAnErrorNamingTheFile) {
  EXPECT_FALSE(stash.Exists("slot.sav"));
  EXPECT_THAT([&] { (void)stash.ReadBytes("slot.sav"); },
              ::testing::ThrowsMessage<StashError>(HasSubstr("slot.sav: no such file")));
}

TEST_F(StashTest, CopyMoveExistsAndRemove) {
  stash.WriteText("a.sav", "first");
  stash.WriteText("b.sav", "old");
  // The target already exists, and a copy replaces its content while leaving the source in place.
  stash.Copy("a.sav", "b.sav");
  EXPECT_EQ(stash.ReadText("a.sav"), "first");
  EXPECT_EQ(stash.ReadText("b.sav"), "first");

  // Neither backups nor deep exists yet; the copy has to create the folders on the way. The move
  // to elsewhere below relies on the same.
  stash.Copy("a.sav", "backups/deep/a.sav");
  EXPECT_EQ(stash.ReadText("backups/deep/a.sav"), "first");

  stash.WriteText("c.sav", "moved");
  stash.Move("c.sav", "b.sav");
  EXPECT_FALSE(stash.Exists("c.sav"));
  EXPECT_EQ(stash.ReadText("b.sav"), "moved");
  stash.Move("b.sav", "elsewhere/b.sav");
  EXPECT_FALSE(stash.Exists("b.sav"));
  EXPECT_TRUE(stash.Exists("elsewhere/b.sav"));

  EXPECT_TRUE(stash.Remove("a.sav"));
  EXPECT_FALSE(stash.Exists("a.sav"));
  // Removing a save that is already gone reports false and does not throw.
  EXPECT_FALSE(stash.Remove("a.sav"));
  EXPECT_FALSE(stash.Exists("backups"));  // a folder is not a save
}

TEST_F(StashTest, ACopyOfASealedSaveStaysSealedAndOpens) {
  sealed.WriteText("a.sav", "secret");
  sealed.Copy("a.sav", "a.sav.bac");
  // Sealing the same text twice gives different bytes, so equal files show that the copy took the
  // stored bytes without opening and resealing them.
  EXPECT_EQ(Testing::ReadBytes(temp / "saves" / "a.sav.bac"), Testing::ReadBytes(temp / "saves" / "a.sav"));
  EXPECT_EQ(sealed.ReadText("a.sav.bac"), "secret");
}

TEST_F(StashTest, FailedCopiesAndMovesLeaveBothFilesAsTheyWere) {
  stash.WriteText("a.sav", "keep");
  // A folder occupies the target name, which makes the move, the copy and the write below fail at
  // their destination; the two calls with missing.sav fail at their source instead.
  fs::create_directories(temp / "saves" / "folder.sav");
  EXPECT_THAT([&] { stash.Move("a.sav", "folder.sav"); }, ::testing::ThrowsMessage<StashError>(HasSubstr("folder")));
  EXPECT_THROW(stash.Copy("a.sav", "folder.sav"), StashError);
  EXPECT_THROW(stash.Copy("missing.sav", "a.sav"), StashError);
  EXPECT_THROW(stash.Move("missing.sav", "a.sav"), StashError);
  EXPECT_THROW(stash.WriteText("folder.sav", "x"), StashError);
  EXPECT_EQ(stash.ReadText("a.sav"), "keep");
  EXPECT_TRUE(fs::is_directory(temp / "saves" / "folder.sav"));
}

TEST_F(StashTest, UnsafeNamesAreRefusedByEveryOperation) {
  stash.WriteText("a.sav", "safe");
  fs::create_directories(temp / "saves" / "sub");
  struct Case {
    std::string name;
    const char* why;
  };
  // Each name is paired with a word its refusal must contain. "sub/../../outside.sav" climbs from
  // sub to saves and then out of it, so a check of the first part alone would miss it. The last
  // name is built with its length, 7, to keep the NUL and the x; without the length it would
  // shrink to the valid name "a.sav".
  const std::vector<Case> cases = {
      {"", "empty"},
      {"/etc/passwd", "absolute"},
      {"..", "\"..\""},
      {"../outside.sav", "\"..\""},
      {"sub/../../outside.sav", "\"..\""},
      {"sub/..", "\"..\""},
      {"sub/", "folder"},
      {".", "folder"},
      {"sub/.", "folder"},
      {std::string("a.sav\0x", 7), "NUL"},
  };
  for (const auto& [unsafe, why] : cases) {
    const std::string& name = unsafe;  // the lambdas capture a plain reference: clang 14 takes no bindings
    SCOPED_TRACE(name);
    const auto refused = ::testing::ThrowsMessage<StashError>(HasSubstr(why));
    EXPECT_THAT([&] { stash.WriteText(name, "x"); }, refused);
    EXPECT_THAT([&] { (void)stash.ReadBytes(name); }, refused);
    EXPECT_THAT([&] { stash.Put(name, 1); }, refused);
    EXPECT_THAT([&] { (void)stash.Get(name); }, refused);
    EXPECT_THAT([&] { (void)stash.Exists(name); }, refused);
    // In the two-name operations the other name is valid, so the refusal can only be about the
    // unsafe one, whether it is the source or the target.
    EXPECT_THAT([&] { stash.Copy("a.sav", name); }, refused);
    EXPECT_THAT([&] { stash.Copy(name, "b.sav"); }, refused);
    EXPECT_THAT([&] { stash.Move("a.sav", name); }, refused);
    EXPECT_THAT([&] { stash.Move(name, "b.sav"); }, refused);
    EXPECT_THAT([&] { (void)stash.Remove(name); }, refused);
  }
  // This is where both outside.sav names would have landed. The checks after it show that no
  // refused copy or move created b.sav or took a.sav away.
  EXPECT_FALSE(fs::exists(temp / "outside.sav"));
  EXPECT_FALSE(stash.Exists("b.sav"));
  EXPECT_EQ(stash.ReadText("a.sav"), "safe");
}

// Dots are refused only when ".." is a whole path component; names that merely begin or end with
// two dots, and a leading "./", stay inside the folder.
TEST(SaveName, NamesThatStayInsideAreAccepted) {
  for (const std::string_view name : {"slot.sav", "a/b/c.sav", "./slot.sav", "..slot", "slot..", "a/..b/c", "名字"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Stage::WhyUnsafeSaveName(name), "");
  }
}

TEST(StashDefaults, SavesGoToAFolderOfTheWritableDataFolder) {
  Testing::TempDir temp;
  // The current paths belong to the whole process, so they are kept here and restored at the end,
  // or later tests would save into a deleted folder.
  const Stage::Paths before = Stage::Paths::Current();
  Stage::Paths::SetCurrent(Stage::Paths::UnderRoot(temp.path()));
  // Created without settings, and only after the current paths lead into the temporary root, so
  // the default folder falls inside it.
  const Stash stash;
  stash.WriteText("slot.sav", "x");
  EXPECT_TRUE(fs::is_regular_file(Stage::Paths::Current().dataDir / "saves" / "slot.sav"));
  Stage::Paths::SetCurrent(before);
}

}  // namespace
