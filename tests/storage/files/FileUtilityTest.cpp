/*
 * Exercises FileUtility on real files in a temporary folder: scrambling with a repeating XOR key,
 * the four-byte headers that mark scrambled files, look-ups, saves, URLs and stream copies. The
 * fixture points the process-wide paths at that folder, with data as the writable part and content
 * as the shipped, read-only part, and puts them back afterwards. Content files and saved text
 * carry different headers, so each kind is read back by its own methods. Failures show in three
 * ways, and the tests pin down which applies: an empty result, a logged error or a thrown
 * FileError.
 */
#include "storage/files/FileUtility.h"

#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "stage/log/Log.h"
#include "stage/paths/Paths.h"
#include "stage/time/App.h"
#include "storage/files/FileStream.h"
#include "storage/files/RedirectNameUtil.h"
#include "tests/support/Files.h"
#include "tests/support/LogCapture.h"
#include "tests/support/Nginx.h"
#include "tests/support/TempDir.h"

namespace Framework::Utility {
namespace {

using Testing::ReadBytes;
using Testing::WriteFile;

// Counts up from 7 and wraps after 255, so neighbouring bytes differ and a shifted or skipped byte
// shows in a comparison. Byte 248 is 255 and byte 249 is 0.
Bytes Sample(std::size_t size) {
  Bytes bytes(size);
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{7});
  return bytes;
}

class FileUtilityTest : public ::testing::Test {
 protected:
  // The real root is process-wide and wins over the writable folder when set, so it is cleared
  // before and after each test. With it cleared, look-ups go to data below the temporary folder.
  void SetUp() override {
    before_ = Stage::Paths::Current();
    Stage::Paths::SetCurrent(Stage::Paths::UnderRoot(dir.path()));
    FileUtility::SetRealDirRoot({});
    std::filesystem::create_directories(dir / "data");
    std::filesystem::create_directories(dir / "content");
  }
  void TearDown() override {
    FileUtility::SetRealDirRoot({});
    Stage::Paths::SetCurrent(before_);
  }
  Testing::TempDir dir;

 private:
  Stage::Paths before_;
};

TEST_F(FileUtilityTest, ContentFilesRoundTripWithTheirHeader) {
  // Sizes around the key length and the copy chunk, where an off-by-one would show.
  for (const std::size_t size : {0u, 1u, 15u, 16u, 17u, 2047u, 2048u, 2049u, 10000u}) {
    const Bytes plain = Sample(size);
    WriteFile(dir / "plain.lua", plain);
    FileUtility::EncryptFile((dir / "plain.lua").string(), (dir / "plain.bytes").string());

    const Bytes scrambled = ReadBytes(dir / "plain.bytes");
    // The header adds four bytes, and an empty file still gets one: size 0 is stored as 4 bytes.
    ASSERT_EQ(scrambled.size(), size + 4);
    EXPECT_TRUE(std::equal(FileUtility::head.begin(), FileUtility::head.end(), scrambled.begin()));
    // An empty body equals its plain text, so a difference is asked for only from one full key
    // length upwards.
    if (size >= 16) {
      EXPECT_NE(Bytes(scrambled.begin() + 4, scrambled.end()), plain);
    }
    EXPECT_TRUE(FileUtility::IsFileEncrypt((dir / "plain.bytes").string()));

    const auto body = FileUtility::DecryptFile((dir / "plain.bytes").string());
    // The stream comes back rewound and without the header, ready to be read from its first byte.
    EXPECT_EQ(body->Position(), 0u);
    EXPECT_EQ(body->bytes(), plain) << size;
    FileUtility::DecryptFile((dir / "plain.bytes").string(), (dir / "again.lua").string());
    EXPECT_EQ(ReadBytes(dir / "again.lua"), plain);
  }
}

TEST_F(FileUtilityTest, TheBodyIsThePlainTextXorTheRepeatingFileKey) {
  const Bytes plain = Sample(40);
  WriteFile(dir / "a", plain);
  FileUtility::EncryptFile((dir / "a").string(), (dir / "b").string());
  const Bytes scrambled = ReadBytes(dir / "b");
  // The key counts from the start of the body, not of the file: plain byte 17 is stored at 21 and
  // uses key byte 1.
  for (std::size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(scrambled[i + 4], plain[i] ^ static_cast<std::uint8_t>(FileUtility::FILE_ENCRYPT_KEY[i % 16])) << i;
  }
}

// Every byte, the last of a part-key tail included: a round trip would not see one left alone.
TEST_F(FileUtilityTest, EveryByteIsXoredWithItsKeyByteForAnyLength) {
  // Lets one loop run both scramblers, each against the text of its own key.
  struct Key {
    const char* name;
    void (*scramble)(std::span<std::uint8_t>, std::ptrdiff_t);
    std::string_view text;
  };
  const Key keys[] = {{"file key", &FileUtility::EncryptBytes, FileUtility::FILE_ENCRYPT_KEY},
                      {"second key", &FileUtility::EncryptBytesByCode, FileUtility::CODE_ENCRYPT_KEY}};
  for (const Key& key : keys) {
    // The lengths lie on both sides of 16 and 26, where the two keys start over, and add tails of
    // several sizes: 57 is three rounds of 16 and 9 more, or two of 26 and 5 more.
    for (const std::size_t length : {std::size_t{1}, std::size_t{15}, std::size_t{25}, std::size_t{26}, std::size_t{27},
                                     std::size_t{33}, std::size_t{57}, std::size_t{100}}) {
      const Bytes plain = Sample(length);
      Bytes bytes = plain;
      // A length of -1 means the whole span. It is spelled out because a call through a function
      // pointer gets no default arguments.
      key.scramble(bytes, -1);
      for (std::size_t i = 0; i < length; ++i)
        ASSERT_EQ(bytes[i], plain[i] ^ static_cast<std::uint8_t>(key.text[i % key.text.size()]))
            << key.name << ", length " << length << ", byte " << i;
    }
  }
}

TEST_F(FileUtilityTest, ScrambledTextRoundTripsWithTheTextHeader) {
  // Characters of several bytes show that the text is handled as raw bytes, and the 3000 letters
  // take it past the 2048-byte chunk.
  const std::string text = "第一关 level \"one\"\n" + std::string(3000, 'x');
  const auto path = (dir / "save.txt").string();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  ASSERT_TRUE(FileUtility::SaveBytesToPath(std::span(bytes, text.size()), path, true));
  const Bytes stored = ReadBytes(path);
  ASSERT_EQ(stored.size(), text.size() + 4);
  EXPECT_TRUE(std::equal(FileUtility::fileHead.begin(), FileUtility::fileHead.end(), stored.begin()));
  EXPECT_EQ(FileUtility::GetStrFromPath(path, true), text);
  EXPECT_FALSE(FileUtility::IsFileEncrypt(path));  // the text header is not the content header
}

TEST_F(FileUtilityTest, PlainTextDropsAByteOrderMark) {
  WriteFile(dir / "bom.txt", {0xEF, 0xBB, 0xBF, 'h', 'i'});
  EXPECT_EQ(FileUtility::GetStrFromPath((dir / "bom.txt").string(), false), "hi");
}

// The three-byte file matches the header as far as it goes but is too short to hold all four
// bytes, so it counts as plain. So do a missing file and a null stream, without an exception.
TEST_F(FileUtilityTest, ShortFilesAndMissingStreamsAreNotScrambled) {
  WriteFile(dir / "three", {0x86, 0x87, 0x88});
  EXPECT_FALSE(FileUtility::IsFileEncrypt((dir / "three").string()));
  EXPECT_FALSE(FileUtility::IsFileEncrypt((dir / "missing").string()));
  // The cast picks the overload that takes a stream.
  EXPECT_FALSE(FileUtility::IsFileEncrypt(static_cast<Stream*>(nullptr)));
  MemoryStream stream(Bytes{0x86, 0x87, 0x88, 0x89, 0x01});
  EXPECT_TRUE(FileUtility::IsFileEncrypt(&stream));
  // The check reads the header and leaves the stream just behind it, at the start of the body; it
  // does not rewind.
  EXPECT_EQ(stream.Position(), 4u);
}

TEST_F(FileUtilityTest, LookUpsTryTheWritableFolderFirst) {
  WriteFile(dir / "data" / "config", {'w'});
  WriteFile(dir / "content" / "config", {'r'});
  WriteFile(dir / "content" / "only-shipped", {'r'});
  // The flag allows falling back to the shipped folder. Without it a file that is not in the
  // writable folder gives no path. With it the shipped path is returned even when nothing is
  // there, as for "nowhere", so a path is no proof that the file exists.
  EXPECT_EQ(FileUtility::GetFileRealPath("config", false), (dir / "data" / "config").string());
  EXPECT_EQ(FileUtility::GetFileRealPath("only-shipped", false), std::nullopt);
  EXPECT_EQ(FileUtility::GetFileRealPath("only-shipped", true), (dir / "content" / "only-shipped").string());
  EXPECT_EQ(FileUtility::GetFileRealPath("nowhere", true), (dir / "content" / "nowhere").string());
  EXPECT_EQ(FileUtility::GetStrFromFile("config", true, false), "w");
  EXPECT_EQ(FileUtility::GetStrFromFile("only-shipped", true, false), "r");
  EXPECT_EQ(FileUtility::GetStrFromFile("only-shipped", false, false), std::nullopt);
}

TEST_F(FileUtilityTest, SettingTheRealRootMovesLookUps) {
  WriteFile(dir / "elsewhere" / "f", {'e'});
  FileUtility::SetRealDirRoot((dir / "elsewhere").string());
  EXPECT_EQ(FileUtility::RealDirRoot(), (dir / "elsewhere").string());
  EXPECT_EQ(FileUtility::GetStrFromFile("f", false, false), "e");
  // The path to write to is built from the root alone; neither x nor y has to exist.
  EXPECT_EQ(FileUtility::GetFileWriteFullPath("x/y"), (dir / "elsewhere" / "x" / "y").string());
}

// Saves never write into the shipped content, wherever a read would find the file.
TEST_F(FileUtilityTest, SavedTextGoesToTheWritableFolderAndReadsBack) {
  struct Case {
    const char* what;
    bool shipped;  // the file is in the read-only content folder
    bool written;  // and in the writable folder
  };
  const Case cases[] = {{"shipped only", true, false}, {"nowhere yet", false, false}, {"written before", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The name has a folder of its own, so the file lands in data/data. For the first two cases
    // nothing has made that folder, which means the save has to.
    const std::string name = std::string("data/") + c.what;
    if (c.shipped) WriteFile(dir / "content" / name, {'o', 'l', 'd'});
    if (c.written) WriteFile(dir / "data" / name, {'p', 'r', 'e', 'v'});
    ASSERT_TRUE(FileUtility::SaveStrToFile("new", name, true));
    if (c.shipped) {
      EXPECT_EQ(ReadBytes(dir / "content" / name), (Bytes{'o', 'l', 'd'}));  // shipped content untouched
    } else {
      EXPECT_FALSE(std::filesystem::exists(dir / "content" / name));
    }
    const Bytes stored = ReadBytes(dir / "data" / name);
    ASSERT_EQ(stored.size(), 4 + 3u);
    EXPECT_TRUE(std::equal(FileUtility::fileHead.begin(), FileUtility::fileHead.end(), stored.begin()));
    // For the shipped cases both folders now hold the name, and the read has to find the new text
    // ahead of the old.
    EXPECT_EQ(FileUtility::GetStrFromFile(name, true, true), "new");
  }
}

TEST_F(FileUtilityTest, AFailedSaveIsLoggedAndLeavesNoPartialFile) {
  const Testing::LogCapture log{Testing::LogCapture::Echo::Quiet};
  // No path at all is refused without a log entry, which is why a single error is counted after
  // the two saves.
  EXPECT_FALSE(FileUtility::SaveBytesToPath(Sample(3), std::nullopt, false));
  const auto blocked = (dir / "no-such-folder" / "f").string();
  EXPECT_FALSE(FileUtility::SaveBytesToPath(Sample(3), blocked, false));
  ASSERT_EQ(log.Errors().size(), 1u);
  // rfind with position 0 tests for a prefix. What follows is the reason for the failure, which
  // may differ between systems, so it is not compared.
  EXPECT_EQ(log.Errors()[0].text.rfind("SaveBytesToPath " + blocked + " err:", 0), 0u) << log.Errors()[0].text;

  // A folder in the way of the file: the save fails and the folder is left as it was.
  std::filesystem::create_directories(dir / "taken" / "inside");
  EXPECT_FALSE(FileUtility::SaveBytesToPath(Sample(3), (dir / "taken").string(), false));
  EXPECT_TRUE(std::filesystem::exists(dir / "taken" / "inside"));
  // A save goes through a temporary file with ".saving-" in its name, next to the target. None may
  // stay behind after a failure.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".saving-"), std::string::npos) << entry.path();
  }
}

TEST_F(FileUtilityTest, ReadingAMissingOrUnreadableFileGivesNone) {
  const Testing::LogCapture log{Testing::LogCapture::Echo::Quiet};
  EXPECT_EQ(FileUtility::GetStrFromPath(std::nullopt, false), std::nullopt);
  EXPECT_EQ(FileUtility::GetStrFromPath((dir / "missing").string(), false), std::nullopt);
  // A missing file is an ordinary answer for the text readers and is not logged, whereas
  // DecryptFile throws for it.
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_THROW((void)FileUtility::DecryptFile((dir / "missing").string()), FileError);
}

TEST_F(FileUtilityTest, UrlsAreFetchedWholeIntoMemory) {
  Stage::App app;
  WriteFile(dir / "www/content/main", {'l', 'u', 'a'});
  Testing::NginxServer server(dir / "www");
  ASSERT_TRUE(server.ok()) << server.error();
  const auto stream = FileUtility::OpenFile(server.Url("/content/main"));
  ASSERT_TRUE(stream);
  EXPECT_EQ(FileUtility::ReadAllBytes(*stream), (Bytes{'l', 'u', 'a'}));
  // Caught by hand, since EXPECT_THROW would not let the message be examined. It has to carry both
  // the HTTP status and the address, the latter after a comma.
  try {
    (void)FileUtility::OpenFile(server.Url("/content/missing"));
    ADD_FAILURE();
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("404"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("," + server.Url("/content/missing")), std::string::npos) << e.what();
  }
}

TEST_F(FileUtilityTest, FileUrlsOpenAsMemoryStreamsAndMissingOnesFailClearly) {
  Stage::App app;
  WriteFile(dir / "u", {'1', '2'});
  const auto stream = FileUtility::OpenFile("file://" + (dir / "u").string());
  ASSERT_TRUE(stream);
  EXPECT_EQ(FileUtility::ReadAllBytes(*stream), (Bytes{'1', '2'}));
  try {
    (void)FileUtility::OpenFile("file://" + (dir / "gone").string());
    ADD_FAILURE();
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find(",file://"), std::string::npos) << e.what();
  }
  // A plain path to a missing file gives null where a file URL throws, so callers have to handle
  // both.
  EXPECT_EQ(FileUtility::OpenFile((dir / "gone").string()), nullptr);
}

TEST_F(FileUtilityTest, ReadAllBytesTakesAMemoryStreamWholeAndAFileFromItsPosition) {
  MemoryStream memory(Bytes{1, 2, 3});
  // The position of a memory stream is ignored: all three bytes come back although it stands at 2.
  // The file stream below is read from 1 and gives only the last two.
  memory.Seek(2);
  EXPECT_EQ(FileUtility::ReadAllBytes(memory), (Bytes{1, 2, 3}));
  WriteFile(dir / "f", {1, 2, 3});
  const auto file = FileStream::OpenRead(dir / "f");
  file->Seek(1);
  EXPECT_EQ(FileUtility::ReadAllBytes(*file), (Bytes{2, 3}));
}

TEST_F(FileUtilityTest, ChunkedCopyEqualsOneContinuousXorEvenWithShortReads) {
  // A stream that hands out at most 5 bytes a read.
  class Trickle final : public Stream {
   public:
    explicit Trickle(Bytes bytes) : inner_(std::move(bytes)) {}
    std::size_t Read(std::span<std::uint8_t> buffer) override {
      // Five bytes do not divide the 16-byte key, so nearly every read starts in the middle of it.
      // A copy that began the key afresh with each read would go wrong at byte 5, using key byte 0
      // in place of 5.
      return inner_.Read(buffer.first(std::min<std::size_t>(5, buffer.size())));
    }
    void Write(std::span<const std::uint8_t>) override {}
    void Seek(std::uint64_t p) override { inner_.Seek(p); }
    [[nodiscard]] std::uint64_t Position() const override { return inner_.Position(); }
    [[nodiscard]] std::uint64_t Length() const override { return inner_.Length(); }

   private:
    MemoryStream inner_;
  };
  Bytes expected = Sample(5000);
  // The stream takes its own copy of the plain bytes, so it has to be made before expected is
  // scrambled in place on the next line.
  Trickle input(expected);
  FileUtility::EncryptBytes(expected);
  MemoryStream output;
  FileUtility::CopyStream(input, output, true);
  EXPECT_EQ(output.bytes(), expected);
}

TEST_F(FileUtilityTest, ACopyThatFailsIsLoggedAndStops) {
  class Broken final : public Stream {
   public:
    // Fails on the first read, so the copy has nothing to write. CopyStream catches the error and
    // logs it; its caller sees no exception.
    std::size_t Read(std::span<std::uint8_t>) override { throw FileError("disk gone"); }
    void Write(std::span<const std::uint8_t>) override {}
    void Seek(std::uint64_t) override {}
    [[nodiscard]] std::uint64_t Position() const override { return 0; }
    [[nodiscard]] std::uint64_t Length() const override { return 0; }
  };
  const Testing::LogCapture log{Testing::LogCapture::Echo::Quiet};
  Broken input;
  MemoryStream output;
  FileUtility::CopyStream(input, output, false);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(log.Errors()[0].text, "fail to copy stream: disk gone");
}

TEST_F(FileUtilityTest, XorCoversOnlyTheGivenLengthAndIsItsOwnInverse) {
  Bytes bytes = Sample(40);
  const Bytes original = bytes;
  FileUtility::EncryptBytes(bytes, 10);
  EXPECT_NE(Bytes(bytes.begin(), bytes.begin() + 10), Bytes(original.begin(), original.begin() + 10));
  EXPECT_EQ(Bytes(bytes.begin() + 10, bytes.end()), Bytes(original.begin() + 10, original.end()));
  FileUtility::EncryptBytes(bytes, 10);
  EXPECT_EQ(bytes, original);
  // One byte more than the 40 there are. The span is refused before any of it changes, or the
  // comparison with original at the end would fail.
  EXPECT_THROW(FileUtility::EncryptBytes(bytes, 41), std::out_of_range);

  FileUtility::EncryptBytesByCode(bytes);
  // The second key starts over at byte 26, so that byte meets key byte 0 again.
  EXPECT_EQ(bytes[26], original[26] ^ static_cast<std::uint8_t>(FileUtility::CODE_ENCRYPT_KEY[0]));
  FileUtility::EncryptBytesByCode(bytes);
  EXPECT_EQ(bytes, original);
}

TEST_F(FileUtilityTest, CallerTransformsWriteNoHeader) {
  // Stands in for a cipher: it reverses the data and appends the key, which makes both the call
  // and the key passed to it visible in the output.
  const auto reverse = [](std::span<const std::uint8_t> data, std::string_view key) {
    Bytes out(data.rbegin(), data.rend());
    out.insert(out.end(), key.begin(), key.end());
    return out;
  };
  WriteFile(dir / "in", {1, 2, 3});
  FileUtility::EncryptRsaFile((dir / "in").string(), (dir / "out").string(), reverse, "k");
  // Three bytes and the key make four, with no header in front.
  EXPECT_EQ(ReadBytes(dir / "out"), (Bytes{3, 2, 1, 'k'}));
  const auto back = FileUtility::DecryptRsaFile((dir / "out").string(), reverse, "");
  // The second pass reverses 3, 2, 1, k as a whole, header-free, so the key letter of the first
  // pass comes out in front.
  EXPECT_EQ(back->bytes(), (Bytes{'k', 1, 2, 3}));
  EXPECT_EQ(back->Position(), 0u);
}

TEST_F(FileUtilityTest, CreateDirectoryMakesTheFolderPartOnly) {
  // An empty path is accepted and does nothing.
  FileUtility::CreateDirectory("");
  // The last part of the path is taken for a file name, so a and b are made but file.txt is not.
  // CreatFile then fills it in.
  FileUtility::CreateDirectory((dir / "a" / "b" / "file.txt").string());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "a" / "b"));
  EXPECT_FALSE(std::filesystem::exists(dir / "a" / "b" / "file.txt"));
  FileUtility::CreatFile((dir / "a" / "b" / "file.txt").string(), Bytes{9});
  EXPECT_EQ(ReadBytes(dir / "a" / "b" / "file.txt"), Bytes{9});
}

TEST(RedirectNameUtil, NamesAreStoredAsTheyAre) {
  EXPECT_EQ(EncryptUtil::RedirectNameUtil::GetRedirectName("ui/main.bundle"), "ui/main.bundle");
  EXPECT_TRUE(EncryptUtil::RedirectNameUtil::RenameCode.empty());
}

}  // namespace
}  // namespace Framework::Utility
