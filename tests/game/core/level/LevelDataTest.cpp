/*
 * Reads level data from JSON text, writes it back and saves it to disk, checking both the values
 * and the refusal messages. Texts that must load go through Load, which records a failure and then
 * hands back an empty level so the test can finish. Texts that must be refused go to LoadFromJson
 * directly, and the error is searched for a telling part.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "game/core/level/LevelData.h"
#include "tests/support/TempDir.h"

using namespace Game::Korrow;

namespace {

LevelData Load(std::string_view text) {
  auto level = LevelData::LoadFromJson(text);
  EXPECT_TRUE(level) << level.error();
  return level ? *level : LevelData{};
}

TEST(LevelData, ReadsEveryMemberAndWritesThemBackInDeclarationOrder) {
  // Without spaces and with the members in the order id, c, p, a, l, w, because the last check
  // compares this text character for character with what ToString writes.
  const std::string text =
      R"({"difficulty":9,"secDifficulty":-2,"b":[{"id":0,"c":[],"p":{"x":-150,"y":200},"a":0,"l":0,"w":1},)"
      R"({"id":1,"c":[0],"p":{"x":-150,"y":175},"a":90,"l":1,"w":0}]})";
  const LevelData level = Load(text);
  EXPECT_EQ(level.difficulty, 9);
  EXPECT_EQ(level.secDifficulty, -2);
  ASSERT_EQ(level.BlockArr().size(), 2u);
  EXPECT_EQ(level.b[1].Children(), std::vector<std::int32_t>{0});
  EXPECT_EQ(level.b[1].Position(), (Vector2Int{-150, 175}));
  EXPECT_EQ(level.b[1].Angle(), 90);
  EXPECT_EQ(level.b[1].Layer(), 1);
  EXPECT_EQ(level.b[0].Weight(), 1);
  EXPECT_EQ(level.ToString(), text);
}

TEST(LevelData, MissingMembersTakeDefaultsAndUnknownOnesAreIgnored) {
  const LevelData level = Load(R"({"difficulty":4,"extra":{"x":1},"b":[{"id":3,"c":[],"zz":true},{}]})");
  EXPECT_EQ(level.secDifficulty, 0);
  ASSERT_EQ(level.b.size(), 2u);
  EXPECT_EQ(level.b[0].id, 3);
  EXPECT_TRUE(level.b[0].c.empty());
  EXPECT_EQ(level.b[1], BlockData{});
  EXPECT_TRUE(Load("{}").b.empty());
}

TEST(LevelData, WrittenTextLoadsAsAnEqualLevel) {
  LevelData level;
  level.difficulty = 12;
  level.secDifficulty = 3;
  // Tile 4, for example, gets c {1, 0}, p (150, -200), a 180, l 1 and w 0; tile 3 gets c {0, 0},
  // so a repeated entry has to survive the round trip too.
  for (int i = 0; i < 6; ++i)
    level.b.push_back({.id = i,
                       .c = i > 2 ? std::vector<std::int32_t>{i - 3, 0} : std::vector<std::int32_t>{},
                       .p = {i * 100 - 250, -i * 50},
                       .a = i * 45,
                       .l = i / 3,
                       .w = i < 3 ? 1 : 0});
  EXPECT_EQ(Load(level.ToString()), level);
}

TEST(LevelData, BadTextIsRefusedWithTheReasonAndWhere) {
  struct Case {
    const char* text;
    const char* mentions;
  };
  // Paths count from zero: /b/0/c/1 is the null, second in the first tile's c. 4294967296 is 2^32,
  // one more than 32 bits can hold, while 1e999 is beyond a double and already fails as JSON.
  const Case cases[] = {
      {R"({"b":[)", "not valid JSON"},
      {R"({"difficulty":1e999})", "not valid JSON"},
      {"[]", "expected an object"},
      {R"({"b":{}})", "/b"},
      {R"({"b":[{"p":{"x":1.5,"y":0}}]})", "/b/0/p/x"},
      {R"({"b":[{"id":"seven"}]})", "/b/0/id"},
      {R"({"b":[{"c":[1,null]}]})", "/b/0/c/1"},
      {R"({"difficulty":4294967296})", "out of range"},
  };
  for (const auto& c : cases) {
    auto level = LevelData::LoadFromJson(c.text);
    EXPECT_FALSE(level) << c.text;
    EXPECT_NE(level.error().find(c.mentions), std::string::npos) << c.text << " -> " << level.error();
  }
}

TEST(LevelData, AFileNestedTooDeepIsRefusedBeforeItIsWalked) {
  // The brackets balance, so the depth and not broken syntax has to be the reason given.
  const std::string deep = R"({"b": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
  auto level = LevelData::LoadFromJson(deep);
  ASSERT_FALSE(level);
  EXPECT_NE(level.error().find("JSON nested deeper than"), std::string::npos) << level.error();
}

TEST(LevelData, BlockLogLine) {
  const BlockData block{.id = 7, .c = {1}, .p = {-150, 200}, .a = 90, .l = 2, .w = 1};
  EXPECT_EQ(block.ToString(), "Block Data=>ID:7,Position=>(-150, 200),Angle=>90,Layer=>2,Weight=>1");
}

TEST(LevelData, SaveReplacesTheFileAndReportsWhatCannotBeWritten) {
  Testing::TempDir dir;
  LevelData level;
  level.difficulty = 5;
  level.b.push_back({.id = 0, .p = {1, 2}});
  ASSERT_EQ(level.Save(dir / "1.txt"), "");
  level.difficulty = 6;
  // Saved to the same path again: the text read back must be the one with difficulty 6.
  ASSERT_EQ(level.Save(dir / "1.txt"), "");
  auto read = ReadTextFile(dir / "1.txt");
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, level.ToString());

  // A missing parent folder is reported rather than created, and a folder itself cannot be the
  // target.
  EXPECT_NE(level.Save(dir / "missing" / "1.txt"), "");
  EXPECT_NE(level.Save(dir.path()), "");
  auto none = ReadTextFile(dir / "none.txt");
  EXPECT_FALSE(none);
  EXPECT_NE(none.error().find("none.txt"), std::string::npos);
}

}  // namespace
