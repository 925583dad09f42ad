#pragma once
// Tile ids to the place of their first tile in a level's list, for look-ups by id during
// checks and set-up: one flat table when the ids lie close together (the usual 0 … n-1),
// else a list sorted by id and searched by halves. Rebuilding keeps the storage.
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "game/core/level/BlockData.h"

namespace Game::Korrow {

class IdIndex {
 public:
  static constexpr int NONE = -1;

  void Build(std::span<const BlockData> tiles);
  // The place of the first tile with `id`, or NONE.
  [[nodiscard]] int Find(std::int32_t id) const {
    if (!_flat) return FindSorted(id);
    const std::int64_t slot = static_cast<std::int64_t>(id) - _lowest;
    return slot >= 0 && slot < static_cast<std::int64_t>(_table.size()) ? _table[static_cast<std::size_t>(slot)] : NONE;
  }

 private:
  [[nodiscard]] int FindSorted(std::int32_t id) const;

  bool _flat = true;
  std::int64_t _lowest = 0;
  std::vector<int> _table;                            // flat: place by id - _lowest, NONE for a gap
  std::vector<std::pair<std::int32_t, int>> _sorted;  // otherwise: (id, place) by id, then place
};

}  // namespace Game::Korrow
