#include <gtest/gtest.h>

#include <functional>

#include "game/core/level/LevelCheck.h"

using namespace Game::Korrow;

namespace {

// Six tiles: three on layer 0, three on layer 1, each upper tile covering the one below it.
LevelData WellFormed() {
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
    int index;
    const char* mentions;
  };
  const Case cases[] = {
      {"duplicate id", [](LevelData& l) { l.b[4].id = 1; }, LevelRule::UniqueIds, 4, "tile #1"},
      {"unknown child", [](LevelData& l) { l.b[5].c = {2, 42}; }, LevelRule::ChildrenBelow, 5, "42 names no tile"},
      {"child on the same layer", [](LevelData& l) { l.b[5].c = {2, 4}; l.b[4].w = 1; }, LevelRule::ChildrenBelow, 5,
       "not below"},
      {"child named twice", [](LevelData& l) { l.b[5].c = {2, 2}; }, LevelRule::ChildrenBelow, 5, "twice"},
      {"weight too high", [](LevelData& l) { l.b[0].w = 2; }, LevelRule::WeightsMatch, 0, "1 tiles cover it"},
      {"weight missing", [](LevelData& l) { l.b[1].w = 0; }, LevelRule::WeightsMatch, 1, "weight 0"},
      {"layers out of order",
       [](LevelData& l) { std::swap(l.b[2], l.b[3]); },
       LevelRule::LayersInOrder, 3, "after a tile of layer 1"},
      {"a layer skipped", [](LevelData& l) { for (int i = 3; i < 6; ++i) l.b[static_cast<std::size_t>(i)].l = 2; },
       LevelRule::LayersInOrder, 3, "before any tile of layer 1"},
      {"one layer", [](LevelData& l) { for (auto& b : l.b) { b.l = 0; b.c.clear(); b.w = 0; } }, LevelRule::TwoLayers,
       -1, "1 layer"},
      {"seven tiles", [](LevelData& l) { l.b.push_back({.id = 6, .p = {900, 0}, .l = 1}); }, LevelRule::MultipleOfThree,
       6, "7 tiles"},
  };
  for (const auto& c : cases) {
    LevelData level = WellFormed();
    c.breakIt(level);
    const auto problems = CheckLevel(level);
    ASSERT_FALSE(problems.empty()) << c.what;
    const auto it = std::find_if(problems.begin(), problems.end(), [&](const LevelProblem& p) { return p.rule == c.rule; });
    ASSERT_NE(it, problems.end()) << c.what << ": " << problems.front().Describe();
    EXPECT_EQ(it->index, c.index) << c.what;
    EXPECT_NE(it->Describe().find(c.mentions), std::string::npos) << c.what << ": " << it->Describe();
    EXPECT_EQ(it->Describe().rfind("rule " + std::to_string(static_cast<int>(c.rule)), 0), 0u) << it->Describe();
  }
}

TEST(LevelCheck, EveryBrokenTileIsListedNotJustTheFirst) {
  LevelData level = WellFormed();
  level.b[0].w = 0;
  level.b[2].w = 5;
  const auto problems = CheckLevel(level);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].index, 0);
  EXPECT_EQ(problems[1].index, 2);
}

}  // namespace
