/*
 * Checks the rules a level file has to meet: unique ids, children on lower layers, matching
 * weights, ordered layers, at least two layers and a tile count divisible by three. The tests
 * start from a small correct level, break one thing and compare the reported rule, tile index and
 * text. Problems come back as a list, so a level with several broken tiles yields several reports.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/core/level/LevelCheck.h"

using namespace Game::Korrow;

namespace {

// Six tiles: three on layer 0, three on layer 1, each upper tile covering the one below it.
LevelData WellFormed() {
  // Ids equal positions here, which lets the tests below use one number for both. Each lower tile
  // has weight 1 because exactly one upper tile names it as a child.
  LevelData level;
  for (int i = 0; i < 3; ++i) level.b.push_back({.id = i, .p = {i * 100, 0}, .l = 0, .w = 1});
  for (int i = 0; i < 3; ++i) level.b.push_back({.id = 3 + i, .c = {i}, .p = {i * 100, 0}, .l = 1, .w = 0});
  return level;
}

TEST(LevelCheck, AWellFormedLevelHasNoProblems) {
  EXPECT_TRUE(CheckLevel(WellFormed()).empty());
  EXPECT_TRUE(CheckLevel(LevelData{}).size() == 1);  // no layers at all: only rule 5
}

TEST(LevelCheck, EachBrokenRuleIsReportedWithTheTileItConcerns) {
  struct Case {
    const char* what;
    std::function<void(LevelData&)> breakIt;
    LevelRule rule;
    std::vector<int> indices;  // of every report of the rule, in order
    const char* mentions;      // in the first
  };
  // Indices are positions in the level, not ids. Swapping tiles 2 and 3 puts a layer-0 tile at
  // position 3, behind one of layer 1, so 3 is reported.
  const Case cases[] = {
      {"duplicate id", [](LevelData& l) { l.b[4].id = 1; }, LevelRule::UniqueIds, {4}, "tile #1"},
      {"unknown child",
       [](LevelData& l) {
         l.b[5].c = {2, 42};
       },
       LevelRule::ChildrenBelow,
       {5},
       "42 names no tile"},
      {"child on the same layer",
       [](LevelData& l) {
         l.b[5].c = {2, 4};
         // Tile 5 now names tile 4 as well, and the raised weight accounts for it.
         l.b[4].w = 1;
       },
       LevelRule::ChildrenBelow,
       {5},
       "not below"},
      {"child named twice",
       [](LevelData& l) {
         l.b[5].c = {2, 2};
       },
       LevelRule::ChildrenBelow,
       {5},
       "twice"},
      {"unknown child named twice",
       [](LevelData& l) {
         // Two reports for tile 5: the first 42 names no tile, and the second 42 is a repeated
         // name.
         l.b[5].c = {2, 42, 42};
       },
       LevelRule::ChildrenBelow,
       {5, 5},
       "42 names no tile"},
      {"child with a repeated id",
       [](LevelData& l) {
         // Tiles 3, 4 and 5 all name id 0, which counts for the first tile with that id: 3 covers
         // against weight 1. Tile 2 has lost its cover and is reported too, while the second
         // holder of id 0, at index 1, is not.
         l.b[1].id = 0;
         l.b[4].c = {0};
         l.b[5].c = {0};
       },
       LevelRule::WeightsMatch,
       {0, 2},
       "3 tiles cover it"},
      {"weight too high", [](LevelData& l) { l.b[0].w = 2; }, LevelRule::WeightsMatch, {0}, "1 tiles cover it"},
      {"weight missing", [](LevelData& l) { l.b[1].w = 0; }, LevelRule::WeightsMatch, {1}, "weight 0"},
      {"layers out of order",
       [](LevelData& l) { std::swap(l.b[2], l.b[3]); },
       LevelRule::LayersInOrder,
       {3},
       "after a tile of layer 1"},
      {"a layer skipped",
       [](LevelData& l) {
         // Only the first tile after the gap is reported, not all three on layer 2.
         for (int i = 3; i < 6; ++i) l.b[static_cast<std::size_t>(i)].l = 2;
       },
       LevelRule::LayersInOrder,
       {3},
       "before any tile of layer 1"},
      {"one layer",
       [](LevelData& l) {
         for (auto& b : l.b) {
           // Children and weights are cleared along with the layer, or other rules would break
           // too. The report has index -1 because it concerns the level and no single tile.
           b.l = 0;
           b.c.clear();
           b.w = 0;
         }
       },
       LevelRule::TwoLayers,
       {-1},
       "1 layer"},
      {"seven tiles",
       [](LevelData& l) {
         l.b.push_back({.id = 6, .p = {900, 0}, .l = 1});
       },
       LevelRule::MultipleOfThree,
       {6},
       "7 tiles"},
  };
  for (const auto& c : cases) {
    LevelData level = WellFormed();
    c.breakIt(level);
    const auto problems = CheckLevel(level);
    ASSERT_FALSE(problems.empty()) << c.what;
    std::vector<const LevelProblem*> ofRule;
    // One change can break further rules, as a repeated id upsets both uniqueness and weights, so
    // reports of other rules are passed over here.
    for (const auto& p : problems)
      if (p.rule == c.rule) ofRule.push_back(&p);
    ASSERT_FALSE(ofRule.empty()) << c.what << ": " << problems.front().Describe();
    std::vector<int> indices;
    for (const LevelProblem* p : ofRule) indices.push_back(p->index);
    EXPECT_EQ(indices, c.indices) << c.what << ": each broken tile once";
    EXPECT_NE(ofRule[0]->Describe().find(c.mentions), std::string::npos) << c.what << ": " << ofRule[0]->Describe();
    // Searching backwards from position 0 can match only at the start, so this tests that the text
    // begins with the rule's number.
    EXPECT_EQ(ofRule[0]->Describe().rfind("rule " + std::to_string(static_cast<int>(c.rule)), 0), 0u)
        << ofRule[0]->Describe();
  }
}

TEST(LevelCheck, ASecondNamingOfAChildIsReportedOnceWhetherTheChildExistsOrNot) {
  LevelData level = WellFormed();
  // In order: 0 is fine, 42 is unknown, the second 0 is a repeat, and so are the two later 42s,
  // which makes four texts. No weight problem appears, so naming child 0 twice counts as one
  // cover.
  level.b[3].c = {0, 42, 0, 42, 42};
  level.b[0].w = 1;
  std::vector<std::string> texts;
  for (const auto& problem : CheckLevel(level)) texts.push_back(problem.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"child id 42 names no tile", "names child id 0 twice",
                                             "names child id 42 twice", "names child id 42 twice"}));
}

// Ids far apart are looked up another way than the usual 0 … n-1: the results are the same.
TEST(LevelCheck, IdsFarApartAreCheckedLikeCloseOnes) {
  auto spread = [](LevelData level) {
    // Maps 0 to -1000000000 and 5 to 250000005. The product fits 32 bits up to id 8, so the
    // missing child below is 7 rather than 42.
    auto far = [](std::int32_t id) { return id * 250000001 - 1000000000; };
    for (auto& tile : level.b) {
      tile.id = far(tile.id);
      for (auto& child : tile.c) child = far(child);
    }
    return level;
  };
  EXPECT_TRUE(CheckLevel(spread(WellFormed())).empty());
  LevelData broken = WellFormed();
  broken.b[4].id = 1;
  broken.b[5].c = {2, 7};
  broken.b[2].w = 3;
  const auto close = CheckLevel(broken);
  const auto far = CheckLevel(spread(broken));
  ASSERT_EQ(close.size(), far.size());
  for (std::size_t i = 0; i < close.size(); ++i) {
    // Rule and index are compared but not the text, which can contain the ids and these differ
    // between the two levels.
    EXPECT_EQ(close[i].rule, far[i].rule) << i;
    EXPECT_EQ(close[i].index, far[i].index) << i;
  }
}

TEST(LevelCheck, EveryBrokenTileIsListedNotJustTheFirst) {
  LevelData level = WellFormed();
  level.b[0].w = 0;
  level.b[2].w = 5;
  const auto problems = CheckLevel(level);
  // Tiles 0 and 2 are each covered once, so weights 0 and 5 are both wrong, and the reports follow
  // the order of the tiles.
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].index, 0);
  EXPECT_EQ(problems[1].index, 2);
}

}  // namespace
