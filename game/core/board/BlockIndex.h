#pragma once
// The tiles of one set-up by id, for finding each tile's children once all tiles exist. It
// points at handles kept elsewhere (the level's tile dictionary): fill and use it within one
// set-up, while those handles stay where they are, and clear it after.
#include <cstdint>
#include <span>
#include <vector>

#include "game/core/level/BlockData.h"
#include "game/core/level/IdIndex.h"
#include "stage/object/Ref.h"

namespace Game::Korrow {

class Block;

class BlockIndex {
 public:
  // Ready for the tiles of `records`, added in the same order.
  void Reset(std::span<const BlockData> records);
  void Add(const Stage::Ref<Block>& block) { _blocks.push_back(&block); }
  // The handle of the tile of the first record with `id`, or null.
  [[nodiscard]] const Stage::Ref<Block>* Find(std::int32_t id) const {
    const int place = _ids.Find(id);
    return place >= 0 && static_cast<std::size_t>(place) < _blocks.size() ? _blocks[static_cast<std::size_t>(place)]
                                                                          : nullptr;
  }
  void Clear() { _blocks.clear(); }

 private:
  IdIndex _ids;
  std::vector<const Stage::Ref<Block>*> _blocks;
};

}  // namespace Game::Korrow
