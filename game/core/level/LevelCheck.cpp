#include "game/core/level/LevelCheck.h"

#include <algorithm>
#include <set>
#include <utility>

#include "game/core/level/IdIndex.h"

namespace Game::Korrow {
namespace {

std::string TileName(int index, std::int32_t id) {
  return "tile #" + std::to_string(index) + " (id " + std::to_string(id) + ")";
}

void Report(std::vector<LevelProblem>& out, LevelRule rule, int index, std::int32_t id, std::string text) {
  out.push_back({rule, index, id, std::move(text)});
}

}  // namespace

const char* RuleName(LevelRule rule) {
  switch (rule) {
    case LevelRule::UniqueIds: return "unique ids";
    case LevelRule::ChildrenBelow: return "children below";
    case LevelRule::WeightsMatch: return "weights match";
    case LevelRule::LayersInOrder: return "layers in order";
    case LevelRule::TwoLayers: return "two layers";
    case LevelRule::MultipleOfThree: return "multiple of three";
  }
  return "unknown";
}

std::string LevelProblem::Describe() const {
  std::string line = "rule " + std::to_string(static_cast<int>(rule)) + " (" + RuleName(rule) + "): ";
  if (index >= 0) line += TileName(index, id) + ": ";
  return line + text;
}

std::vector<LevelProblem> CheckLevel(const LevelData& level) {
  std::vector<LevelProblem> problems;
  const auto& tiles = level.b;
  const int count = static_cast<int>(tiles.size());

  // 1. Unique ids; later rules look tiles up by their first occurrence.
  IdIndex byId;
  byId.Build(tiles);
  for (int i = 0; i < count; ++i) {
    const std::int32_t id = tiles[static_cast<std::size_t>(i)].id;
    const int first = byId.Find(id);
    if (first != i) Report(problems, LevelRule::UniqueIds, i, id, "id already used by " + TileName(first, id));
  }

  // 2. Children exist, lie in lower layers and are named once. A child is marked with the
  // place of the last tile naming it, so a mark equal to this tile's place is a second
  // naming; ids that name no tile are rare and kept apart.
  std::vector<int> coverCount(tiles.size(), 0);
  std::vector<int> namedBy(tiles.size(), -1);
  std::set<std::int32_t> unknownSeen;
  for (int i = 0; i < count; ++i) {
    const BlockData& tile = tiles[static_cast<std::size_t>(i)];
    unknownSeen.clear();
    for (std::int32_t child : tile.c) {
      const int place = byId.Find(child);
      const bool twice = place == IdIndex::NONE ? !unknownSeen.insert(child).second
                                                : std::exchange(namedBy[static_cast<std::size_t>(place)], i) == i;
      if (twice) {
        Report(problems, LevelRule::ChildrenBelow, i, tile.id, "names child id " + std::to_string(child) + " twice");
        continue;
      }
      if (place == IdIndex::NONE) {
        Report(problems, LevelRule::ChildrenBelow, i, tile.id, "child id " + std::to_string(child) + " names no tile");
        continue;
      }
      ++coverCount[static_cast<std::size_t>(place)];
      const BlockData& below = tiles[static_cast<std::size_t>(place)];
      if (below.l >= tile.l)
        Report(problems, LevelRule::ChildrenBelow, i, tile.id,
               "child " + TileName(place, child) + " is on layer " + std::to_string(below.l) + ", not below layer " +
                   std::to_string(tile.l));
    }
  }

  // 3. Weights: the number of children lists naming the tile.
  for (int i = 0; i < count; ++i) {
    const BlockData& tile = tiles[static_cast<std::size_t>(i)];
    if (byId.Find(tile.id) != i) continue;  // a duplicate id: rule 1 already names it
    const int covered = coverCount[static_cast<std::size_t>(i)];
    if (tile.w != covered)
      Report(problems, LevelRule::WeightsMatch, i, tile.id,
             "weight " + std::to_string(tile.w) + ", but " + std::to_string(covered) + " tiles cover it");
  }

  // 4. Layers ascending without gaps.
  std::int32_t highest = -1;
  for (int i = 0; i < count; ++i) {
    const BlockData& tile = tiles[static_cast<std::size_t>(i)];
    if (tile.l < 0) {
      Report(problems, LevelRule::LayersInOrder, i, tile.id, "layer " + std::to_string(tile.l) + " is negative");
    } else if (tile.l < highest) {
      Report(problems, LevelRule::LayersInOrder, i, tile.id,
             "layer " + std::to_string(tile.l) + " comes after a tile of layer " + std::to_string(highest));
    } else if (tile.l > std::int64_t{highest} + 1) {  // highest may be the largest layer number
      Report(problems, LevelRule::LayersInOrder, i, tile.id,
             "layer " + std::to_string(tile.l) + " comes before any tile of layer " + std::to_string(highest + 1));
      highest = tile.l;
    } else {
      highest = tile.l;
    }
  }

  // 5. At least two layers.
  const bool oneLayer = !tiles.empty() && std::all_of(tiles.begin(), tiles.end(),
                                                      [&](const BlockData& tile) { return tile.l == tiles.front().l; });
  if (tiles.empty() || oneLayer)
    Report(problems, LevelRule::TwoLayers, -1, 0,
           std::string("the level has ") + (oneLayer ? "1 layer" : "0 layers") + "; dealing needs at least two");

  // 6. Whole groups of three.
  if (count % 3 != 0)
    Report(problems, LevelRule::MultipleOfThree, count - 1, tiles.back().id,
           "the level has " + std::to_string(count) + " tiles, not a multiple of 3");

  return problems;
}

}  // namespace Game::Korrow
