#pragma once
// One layer of the board: its layer object and the tiles of it that are on the board.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "game/core/board/Block.h"
#include "stage/core/RectTransform.h"
#include "stage/object/Ref.h"

namespace Game::Korrow {

class BlockLayer {
 public:
  explicit BlockLayer(Stage::RectTransform& transform) : _rectTransform(transform) {}

  [[nodiscard]] Stage::RectTransform* Transform() const { return _rectTransform.get(); }
  [[nodiscard]] const std::vector<Stage::Ref<Block>>& BlockList() const { return _blockList; }

  void AddBlock(Block& block) { _blockList.emplace_back(block); }
  void RemoveBlock(const Block& block);
  [[nodiscard]] std::int32_t GetBlockCount() const { return static_cast<std::int32_t>(_blockList.size()); }
  // Tile i gets typeList[i].
  void SetBlockType(std::span<const std::int32_t> typeList);
  // Tiles on the board jump to their places shifted by `offset`.
  void SetBlockPos(Stage::Vector3 offset);
  void SetBlockActive(bool active);
  // Each tile lit exactly when it is free.
  void SetBlockByData();
  void Init(Stage::Vector3 offset) {
    SetBlockPos(offset);
    SetBlockActive(true);
  }
  // Tiles on the board fly to their own places over `duration`; `moveEnd` as each lands.
  // (`position` is not used: every tile has its own place.)
  void MoveTo(Stage::Vector3 position, float duration, std::function<void(Block&)> moveEnd);
  void Reset();

 private:
  Stage::Ref<Stage::RectTransform> _rectTransform;
  std::vector<Stage::Ref<Block>> _blockList;
};

}  // namespace Game::Korrow
