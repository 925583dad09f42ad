/*
 * Builds one of two look-up forms, chosen by how widely the ids are spread. Both give the first
 * tile when an id occurs twice, which the duplicate check in CheckLevel relies on.
 */
#include "game/core/level/IdIndex.h"

#include <algorithm>

namespace Game::Korrow {
namespace {

// A flat table up to this many slots per tile (plus a few) stays small next to the records.
constexpr std::int64_t kSlotsPerTile = 4;
constexpr std::int64_t kSpareSlots = 64;

}  // namespace

void IdIndex::Build(std::span<const BlockData> tiles) {
  _table.clear();
  _sorted.clear();
  _lowest = 0;
  _flat = true;
  if (tiles.empty()) return;
  const auto [low, high] = std::minmax_element(tiles.begin(), tiles.end(),
                                               [](const BlockData& a, const BlockData& b) { return a.id < b.id; });
  // Widened to 64 bits because the distance between two 32-bit ids can exceed 32 bits.
  const std::int64_t span = static_cast<std::int64_t>(high->id) - low->id + 1;
  // With 3 tiles the limit is 3 * 4 + 64 = 76 slots: ids 0, 10, 75 span 76 and stay flat, while 0,
  // 10, 76 span 77 and are sorted.
  _flat = span <= static_cast<std::int64_t>(tiles.size()) * kSlotsPerTile + kSpareSlots;
  if (_flat) {
    _lowest = low->id;
    _table.assign(static_cast<std::size_t>(span), NONE);
    for (std::size_t i = 0; i < tiles.size(); ++i) {
      int& slot = _table[static_cast<std::size_t>(tiles[i].id - _lowest)];
      if (slot == NONE) slot = static_cast<int>(i);
    }
    return;
  }
  _sorted.reserve(tiles.size());
  for (std::size_t i = 0; i < tiles.size(); ++i) _sorted.emplace_back(tiles[i].id, static_cast<int>(i));
  std::sort(_sorted.begin(), _sorted.end());
}

int IdIndex::FindSorted(std::int32_t id) const {
  // Compares ids only, so it lands on the first entry of equal ids, the one with the lowest place.
  const auto it = std::lower_bound(_sorted.begin(), _sorted.end(), std::pair{id, 0},
                                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return it != _sorted.end() && it->first == id ? it->second : NONE;
}

}  // namespace Game::Korrow
