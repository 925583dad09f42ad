/*
 * Checks the binary manifest format and the lookups on a manifest read from it. The round-trip
 * tests take the manifest of Sample, turn it into bytes with Bytes and read it with ReadBack, then
 * look at the records, the text of ToString or the bytes of a second write. A layout written by
 * hand pins the format apart from the writer. The failure tests call Versions::Read directly,
 * since ReadBack would report an expected failure as a failed test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>

#include "assets/manifest/Versions.h"
#include "tests/support/TempDir.h"

using namespace hoard;

namespace {

std::vector<std::uint8_t> Bytes(const Versions& v) {
  BinaryWriter w;
  v.Serialize(w);
  return w.TakeBytes();
}

Versions Sample() {
  Versions v;
  v.ver = "1.2.3.4";
  v.dirs = {"Assets/Res/0_basic", "Assets/Res/3_level"};
  v.activeVariants = {"ui.hd"};
  // loose.txt names bundle 99, which does not exist, so the round trips also show that Read keeps
  // an out-of-range bundle index instead of refusing the file.
  v.assets = {{"block02.asset", 0, 0}, {"1.txt", 1, 1}, {"loose.txt", 99, 1}};
  BundleRef a;
  a.name = "basic";
  a.len = 5'000'000'000;  // lengths past 32 bits survive
  a.hash = "h1";
  a.crc = "1A2B3C4D";
  a.location = 1;
  BundleRef b;
  b.name = "levels/中文";
  b.len = 42;
  b.crc = "deadbeef";
  b.children = {0};
  v.bundles = {a, b};
  v.patches = {{"base", {0, 1}}, {"empty", {}}};
  return v;
}

Versions ReadBack(const std::vector<std::uint8_t>& bytes, bool outside = false) {
  auto v = Versions::Read(bytes, outside);
  // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
  // function that returns one. After a failed read the caller goes on with an empty manifest, so
  // check a list's size before indexing into it.
  EXPECT_TRUE(v) << v.error();
  return v ? *v : Versions{};
}

TEST(VersionsTest, NewManifestIsItsVersionAndFiveZeroCounts) {
  const auto bytes = Bytes(Versions{});
  const std::vector<std::uint8_t> expected = {5, '0', '.', '0', '.', '0', 0, 0, 0, 0, 0, 0, 0,
                                              0, 0,   0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(ReadBack(bytes).ToString(), Versions{}.ToString());
}

TEST(VersionsTest, RoundTripKeepsEverythingAndAssignsIds) {
  const Versions original = Sample();
  const Versions back = ReadBack(Bytes(original));
  // Read numbers the bundles by position and Sample sets no ids, so the manifest is compared with
  // its own second round trip and not with the sample.
  EXPECT_EQ(back.ToString(), ReadBack(Bytes(back)).ToString());
  EXPECT_EQ(back.ver, "1.2.3.4");
  ASSERT_EQ(back.bundles.size(), 2u);
  EXPECT_EQ(back.bundles[1].id, 1);
  EXPECT_EQ(back.bundles[0].len, 5'000'000'000);
  EXPECT_EQ(back.GetBundle("levels/中文")->children, (std::vector<std::int32_t>{0}));
  EXPECT_EQ(back.GetFilesInBuild().size(), 1u);
  EXPECT_EQ(
      back.ToString(),
      "ver:\n1.2.3.4\n"
      "activeVariants:\nui.hd\n"
      "dirs:\nAssets/Res/0_basic\nAssets/Res/3_level\n"
      "assets:\nname=block02.asset, bundle=0, dir=0\nname=1.txt, bundle=1, dir=1\nname=loose.txt, bundle=99, dir=1\n"
      "bundles:\nid=0, name=basic, len=5000000000, location=1, hash=h1, crc=1A2B3C4D, children=\n"
      "id=1, name=levels/中文, len=42, location=0, hash=, crc=deadbeef, children=0\n"
      "patches:\nname=base, files=0,1\nname=empty, files=\n");
}

TEST(VersionsTest, LaterBundleOfTheSameNameWinsTheLookups) {
  Versions v = Sample();
  v.bundles[1].name = "basic";
  const Versions back = ReadBack(Bytes(v));
  EXPECT_EQ(back.bundles.size(), 2u);
  EXPECT_EQ(back.GetBundle("basic")->id, 1);
  // Both records stay in the list, but the name now leads to the one with id 1. Contains agrees
  // with that lookup, so the hidden record counts as absent although it is in bundles.
  EXPECT_FALSE(back.Contains(back.bundles[0]));
  EXPECT_TRUE(back.Contains(back.bundles[1]));
}

TEST(VersionsTest, NamesOutliveTheBytesAndTheManifestTheyWereCopiedFrom) {
  std::optional<Versions> read;
  {
    auto bytes = Bytes(Sample());
    read = ReadBack(bytes);
    std::fill(bytes.begin(), bytes.end(), 0);  // the file's bytes are gone
  }
  Versions copy = *read;
  read.reset();
  ASSERT_EQ(copy.assets.size(), 3u);
  EXPECT_EQ(copy.assets[0].name, "block02.asset");
  EXPECT_EQ(copy.assets[2].name, "loose.txt");

  // A name added to one copy is its own; the copy it came from goes, the names stay.
  Versions other = copy;
  {
    std::string name = "added.txt";
    other.AddAsset(name, 1, 0);
    name.assign(name.size(), '?');
  }
  copy = Versions{};
  ASSERT_EQ(other.assets.size(), 4u);
  EXPECT_EQ(other.assets[1].name, "1.txt");
  EXPECT_EQ(other.assets[3].name, "added.txt");
  EXPECT_EQ(ReadBack(Bytes(other)).assets[3].name, "added.txt");
}

TEST(VersionsTest, LookupsFollowTheRecordsAsTheyAreNow) {
  Versions v = ReadBack(Bytes(Sample()));
  // The record is changed in place with no call to refresh an index, so a lookup that trusted an
  // old name or position would go wrong here or on the emptied lists below.
  v.bundles[1].name = "renamed";
  EXPECT_EQ(v.GetBundle("levels/中文"), nullptr);
  EXPECT_EQ(v.GetBundle("basic")->id, 0);
  v.bundles.clear();
  v.patches.clear();
  EXPECT_EQ(v.GetBundle("basic"), nullptr);
  EXPECT_EQ(v.GetPatch("base"), nullptr);
  EXPECT_TRUE(v.GetFiles("base").empty());
}

TEST(VersionsTest, OutsideManifestMarksEveryBundleShipped) {
  const Versions shipped = ReadBack(Bytes(Sample()));
  const Versions outside = ReadBack(Bytes(Sample()), /*outside=*/true);
  // Sample has one bundle with location 1; reading with outside set raises the number to two. The
  // location is then what sets the two records apart: Equals sees it and EqualsWithContent ignores
  // it.
  EXPECT_EQ(outside.GetFilesInBuild().size(), 2u);
  const BundleRef& local = shipped.bundles[1];  // location 0
  EXPECT_FALSE(outside.bundles[1].Equals(local));
  EXPECT_TRUE(outside.bundles[1].EqualsWithContent(local));
}

TEST(VersionsTest, CrcTextsCompareWithoutLetterCase) {
  BundleRef a, b;
  a.name = b.name = "x";
  a.crc = "DEADBEEF";
  b.crc = "deadbeef";
  EXPECT_TRUE(a.Equals(b));
  EXPECT_TRUE(a.EqualsWithContent(b));
  b.crc = "deadbeee";
  EXPECT_FALSE(a.EqualsWithContent(b));
}

TEST(VersionsTest, GetFilesIsNeverNone) {
  const Versions v = ReadBack(Bytes(Sample()));
  EXPECT_TRUE(v.GetFiles("nothing").empty());
  EXPECT_TRUE(v.GetFiles("empty").empty());
  const auto base = v.GetFiles("base");
  ASSERT_EQ(base.size(), 2u);
  EXPECT_EQ(base[1]->name, "levels/中文");
}

TEST(VersionsTest, FileCutShortAnywhereFailsAsAWhole) {
  const auto bytes = Bytes(Sample());
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    // A copy of just these bytes: a read past them is a read past the allocation.
    const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    auto v = Versions::Read(cut, false);
    EXPECT_FALSE(v) << "length " << length;
    EXPECT_FALSE(v.error().empty());
  }
  // Cut inside the version text, the first record: the reader says so.
  auto v = Versions::Read(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 4), false);
  ASSERT_FALSE(v);
  // The first 4 bytes are the length 7 and three of the seven characters. Byte 1 is where the text
  // starts, right after its length.
  EXPECT_EQ(v.error(), "cut short while reading a string at byte 1");
}

// One row of counts that the test writes after the version. error is a part of the expected
// message; the empty one of the good row is found in any string, so there only ok decides.
struct BadCount {
  std::int32_t folders, variants, assetCount;
  bool ok;
  const char* error;
};

class CountTest : public ::testing::TestWithParam<BadCount> {};

TEST_P(CountTest, CountsAreCheckedBeforeAnythingIsAllocated) {
  BinaryWriter w;
  // With no records between them the counts follow one another directly, in a file of 26 bytes: 6
  // for the version and 20 for five counts. A count of 0x7FFFFFFF cannot fit in that.
  w.WriteString("1.0.0");
  w.WriteInt32(GetParam().folders);
  w.WriteInt32(GetParam().variants);
  w.WriteInt32(GetParam().assetCount);
  w.WriteInt32(0);  // bundles
  w.WriteInt32(0);  // patches
  auto v = Versions::Read(w.bytes(), false);
  EXPECT_EQ(v.ok(), GetParam().ok) << v.error();
  EXPECT_NE(v.error().find(GetParam().error), std::string::npos) << v.error();
}

INSTANTIATE_TEST_SUITE_P(Cases, CountTest,
                         ::testing::Values(BadCount{-1, 0, 0, false, "a negative folder count"},
                                           BadCount{0, -5, 0, false, "a negative variant count"},
                                           BadCount{0, 0, -3, true, ""},  // a negative asset count reads as none
                                           BadCount{0x7FFFFFFF, 0, 0, false, "folder count larger than the file"},
                                           BadCount{0, 0, 0x40000000, false, "asset count larger than the file"}));

// A manifest written out byte by byte: a 130-byte version (its length takes two 7-bit
// groups, 0x82 0x01) and one bundle with one child. Reading it and writing it back are both
// checked against these bytes; a round trip alone would not see a fault made on both sides.
std::vector<std::uint8_t> HandBuiltManifest(std::uint8_t childCountLowByte, std::uint8_t childCountHighBytes) {
  std::vector<std::uint8_t> bytes(2 + 130, 'v');
  // 0x82 has its top bit set, so another byte follows, and its low 7 bits give 2; 0x01 adds 1 *
  // 128, which makes 130.
  bytes[0] = 0x82;
  bytes[1] = 0x01;
  // Numbers are little-endian: 0xE8 0x03 is 232 + 3 * 256 = 1000. Location takes one byte, length
  // eight and a count four, so adding or dropping a byte shifts all that follows.
  const std::vector<std::uint8_t> rest = {
      0,
      0,
      0,
      0,  // folders
      0,
      0,
      0,
      0,  // variants
      0,
      0,
      0,
      0,  // assets
      1,
      0,
      0,
      0,  // bundles
      1,  // location
      0xE8,
      0x03,
      0,
      0,
      0,
      0,
      0,
      0,  // length 1000
      1,
      'a',  // name
      0,    // hash
      8,
      '0',
      '0',
      '0',
      '0',
      'a',
      'b',
      'c',
      'd',  // crc
      childCountLowByte,
      childCountHighBytes,
      childCountHighBytes,
      childCountHighBytes,
      0,
      0,
      0,
      0,  // child 0
      0,
      0,
      0,
      0,  // patches
  };
  for (const std::uint8_t b : rest) bytes.push_back(b);
  return bytes;
}

TEST(VersionsTest, AHandBuiltManifestReadsAndWritesByteForByte) {
  const auto bytes = HandBuiltManifest(1, 0);
  const Versions read = ReadBack(bytes);
  EXPECT_EQ(read.ver, std::string(130, 'v'));
  ASSERT_EQ(read.bundles.size(), 1u);
  EXPECT_EQ(read.bundles[0].name, "a");
  EXPECT_EQ(read.bundles[0].len, 1000);
  EXPECT_EQ(read.bundles[0].location, 1);
  EXPECT_EQ(read.bundles[0].crc, "0000abcd");
  EXPECT_EQ(read.bundles[0].children, (std::vector<std::int32_t>{0}));
  EXPECT_EQ(Bytes(read), bytes);

  // The same file with a child count of -1.
  auto negative = Versions::Read(HandBuiltManifest(0xFF, 0xFF), false);
  // 0xFF in all four count bytes reads as -1. Unlike a negative asset count, which reads as none,
  // this fails the whole file.
  ASSERT_FALSE(negative);
  EXPECT_NE(negative.error().find("a negative child count"), std::string::npos) << negative.error();
}

TEST(VersionsTest, MalformedStringLengthFails) {
  const std::vector<std::uint8_t> bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01};
  auto v = Versions::Read(bytes, false);
  EXPECT_FALSE(v);
  EXPECT_NE(v.error().find("string length"), std::string::npos) << v.error();
}

TEST(VersionsTest, SaveWritesTheFileAnew) {
  const Testing::TempDir dir;
  const auto path = dir / "versions_save_test.bundle";
  {
    std::ofstream junk(path);
    // The old file is longer than the new manifest, so a Save that did not truncate would leave a
    // tail of x behind. The block closes the stream, so this text is written out before Save runs.
    junk << std::string(1000, 'x');
  }
  ASSERT_EQ(Sample().Save(path), "");
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes, Bytes(Sample()));
}

}  // namespace
