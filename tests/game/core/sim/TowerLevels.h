#pragma once
// Hand-made levels for the play-testing tests: towers of tiles side by side, each tile
// covering the one under it, with the types given from the top of each tower down.
#include <cstdint>
#include <vector>

#include "game/core/level/LevelData.h"

namespace SimTest {

struct TowerLevel {
  Game::Korrow::LevelData level;
  std::vector<std::int32_t> types;  // per tile, in file order
};

inline TowerLevel Towers(const std::vector<std::vector<std::int32_t>>& towers) {
  TowerLevel made;
  std::size_t height = 0;
  for (const auto& tower : towers) height = std::max(height, tower.size());
  // Bottom layer first; a tower's tile at depth d from its top lies on layer size - 1 - d.
  for (std::size_t layer = 0; layer < height; ++layer)
    for (std::size_t t = 0; t < towers.size(); ++t) {
      const auto& tower = towers[t];
      if (layer >= tower.size()) continue;
      Game::Korrow::BlockData tile;
      tile.id = static_cast<std::int32_t>(made.level.b.size());
      tile.l = static_cast<std::int32_t>(layer);
      tile.p = {static_cast<std::int32_t>(t) * 200 - 300, 0};
      tile.w = layer + 1 < tower.size() ? 1 : 0;
      if (layer > 0) {
        // The tile of this tower one layer down.
        for (std::size_t i = made.level.b.size(); i-- > 0;)
          if (made.level.b[i].l == tile.l - 1 && made.level.b[i].p.x == tile.p.x) {
            tile.c.push_back(made.level.b[i].id);
            break;
          }
      }
      made.level.b.push_back(tile);
      made.types.push_back(tower[tower.size() - 1 - layer]);
    }
  return made;
}

// Winnable one way only: the whole right tower first, then the left one.
inline TowerLevel OneWayLevel() { return Towers({{1, 3, 0, 5, 3, 1, 3, 5}, {2, 2, 4, 4, 0, 2, 5, 1, 0, 4}}); }

// Never winnable: each type's three tiles lie under each other with six other types between.
inline TowerLevel HopelessLevel() {
  return Towers({{0, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4, 5, 6}, {7, 7, 7}});
}

}  // namespace SimTest
