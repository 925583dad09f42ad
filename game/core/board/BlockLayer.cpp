/*
 * Applies board-wide changes to one layer's tiles by walking its list of handles and skipping
 * those whose tile is gone. Position changes also pass over tiles that have left the deck.
 */
#include "game/core/board/BlockLayer.h"

#include <algorithm>

namespace Game::Korrow {

void BlockLayer::RemoveBlock(const Block& block) {
  const auto it = std::find_if(_blockList.begin(), _blockList.end(), [&](const auto& b) { return b.get() == &block; });
  if (it != _blockList.end()) _blockList.erase(it);
}

void BlockLayer::SetBlockType(std::span<const std::int32_t> typeList) {
  // The shorter list decides: 3 types for 5 tiles change the first 3 and leave the other 2.
  const std::size_t n = std::min(typeList.size(), _blockList.size());
  for (std::size_t i = 0; i < n; ++i)
    if (Block* block = _blockList[i].get()) block->SetType(typeList[i]);
}

void BlockLayer::SetBlockPos(Stage::Vector3 offset) {
  // Counted from the origin, not the current position, so repeated calls do not add up.
  for (const auto& ref : _blockList)
    if (Block* block = ref.get(); block && block->IsOnDeck()) block->SetPos(block->OriginPos() + offset);
}

void BlockLayer::SetBlockActive(bool active) {
  for (const auto& ref : _blockList)
    if (Block* block = ref.get()) block->SetActive(active);
}

void BlockLayer::SetBlockByData() {
  for (const auto& ref : _blockList)
    if (Block* block = ref.get()) block->SetActive(block->IsTopObj());
}

void BlockLayer::MoveTo(Stage::Vector3, float duration, std::function<void(Block&)> moveEnd) {
  for (const auto& ref : _blockList) {
    Block* block = ref.get();
    if (!block || !block->IsOnDeck()) continue;
    // Each flight keeps its own handle and callback, since the tile may be gone before it lands.
    block->MoveTo(block->OriginPos(), duration, [ref, moveEnd] {
      if (Block* tile = ref.get(); tile && moveEnd) moveEnd(*tile);
    });
  }
}

void BlockLayer::Reset() {
  // Before the list is emptied, because the tiles live on and BlockGraphic::Reset does not restore
  // the tint.
  SetBlockActive(true);
  _blockList.clear();
}

}  // namespace Game::Korrow
