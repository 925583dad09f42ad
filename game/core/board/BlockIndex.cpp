/*
 * Rebuilds the id look-up and empties the handles, whose order must match the records.
 */
#include "game/core/board/BlockIndex.h"

namespace Game::Korrow {

void BlockIndex::Reset(std::span<const BlockData> records) {
  _ids.Build(records);
  _blocks.clear();
  _blocks.reserve(records.size());
}

}  // namespace Game::Korrow
