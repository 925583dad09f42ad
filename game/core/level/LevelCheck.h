#pragma once
// The rules a level file must keep for play: checked by the level tool and by level set-up,
// which must refuse a broken level rather than look up tiles that are not there.
#include <cstdint>
#include <string>
#include <vector>

#include "game/core/level/LevelData.h"

namespace Game::Korrow {

enum class LevelRule : int {
  UniqueIds = 1,        // ids are unique
  ChildrenBelow = 2,    // every child id names a tile of a lower layer (once)
  WeightsMatch = 3,     // w equals the number of tiles whose children name it
  LayersInOrder = 4,    // tiles by ascending layer, layers 0, 1, 2, … without gaps
  TwoLayers = 5,        // at least two layers
  MultipleOfThree = 6,  // the tile count is a multiple of 3
};

struct LevelProblem {
  LevelRule rule = LevelRule::UniqueIds;
  int index = -1;  // the tile's place in the file, -1 when the rule concerns the whole level
  std::int32_t id = 0;
  std::string text;  // what is wrong, naming the tile

  // "rule 2 (children below): tile #4 (id 4): …"
  [[nodiscard]] std::string Describe() const;
};

[[nodiscard]] const char* RuleName(LevelRule rule);

// Every broken rule, in rule order, each tile's problems in file order. Empty: well formed.
[[nodiscard]] std::vector<LevelProblem> CheckLevel(const LevelData& level);

}  // namespace Game::Korrow
