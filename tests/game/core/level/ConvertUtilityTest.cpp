/*
 * Converts layout text into level data and checks what is read, what is left at its default and
 * how failures are reported. Layers are read in order and their tiles appended to one list, each
 * with its layer number. Ids, weights and children stay empty at this stage, and a layout with an
 * error gives a message in place of a level.
 */
#include <gtest/gtest.h>

#include "game/core/level/ConvertUtility.h"

using namespace Game::Korrow;

namespace {

TEST(ConvertUtility, TilesComeLayerByLayerWithoutIdsOrCoverage) {
  // Values after the first two of a tile are ignored, even a string, and so is the unknown member
  // `name`. A missing y counts as 0, so `[5]` lands at (5, 0).
  auto level = ConvertUtility::Convert(R"({"l":[{"t":[[0,0],[100,-50]]},{"t":[[50,25,7,"x"],[5]]}],"name":"x"})");
  ASSERT_TRUE(level) << level.error();
  EXPECT_EQ(level->difficulty, 0);
  EXPECT_EQ(level->secDifficulty, 0);
  ASSERT_EQ(level->b.size(), 4u);
  const Vector2Int positions[] = {{0, 0}, {100, -50}, {50, 25}, {5, 0}};
  const int layers[] = {0, 0, 1, 1};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(level->b[i].p, positions[i]);
    EXPECT_EQ(level->b[i].l, layers[i]);
    EXPECT_EQ(level->b[i].id, 0);
    EXPECT_EQ(level->b[i].w, 0);
    EXPECT_EQ(level->b[i].a, 0);
    EXPECT_TRUE(level->b[i].c.empty());
  }
}

TEST(ConvertUtility, CoordinatesAreWholeUnitsAndMayBeMissing) {
  auto level = ConvertUtility::Convert(R"({"l":[{"t":[[12.9,-7.9],[]]},{"t":[]}]})");
  ASSERT_TRUE(level) << level.error();
  ASSERT_EQ(level->b.size(), 2u);
  // Fractions are cut toward zero: -7.9 becomes -7, where rounding down would give -8.
  EXPECT_EQ(level->b[0].p, (Vector2Int{12, -7}));
  EXPECT_EQ(level->b[1].p, (Vector2Int{0, 0}));
}

TEST(ConvertUtility, ABrokenLayoutGivesNoLevelAndSaysWhere) {
  struct Case {
    const char* text;
    const char* mentions;
  };
  // Messages give the path to the faulty element: `/l/0/t/0/1` is the second coordinate of the
  // first tile on the first layer. 1e999 already fails in the parser, while 1e12 and -3000000000
  // are valid numbers that do not fit a 32-bit coordinate.
  const Case cases[] = {
      {"{\"l\":", "not valid JSON"},
      {R"({"l":[{"t":[[1e999,0]]}]})", "not valid JSON"},
      {"[1]", "expected an object"},
      {R"({"layers":[]})", "missing member \"l\""},
      {R"({"l":{}})", "/l"},
      {R"({"l":[{"t":[[1,2]]},{"tiles":[]}]})", "/l/1: missing member \"t\""},
      {R"({"l":[{"t":[[1,2],{"x":3}]}]})", "/l/0/t/1"},
      {R"({"l":[{"t":[[1,"2"]]}]})", "/l/0/t/0/1"},
      {R"({"l":[{"t":[[1e12,0]]}]})", "out of range"},
      {R"({"l":[{"t":[[-3000000000,0]]}]})", "out of range"},
  };
  for (const auto& c : cases) {
    auto level = ConvertUtility::Convert(c.text);
    EXPECT_FALSE(level) << c.text;
    EXPECT_NE(level.error().find(c.mentions), std::string::npos) << c.text << " -> " << level.error();
  }
}

}  // namespace
