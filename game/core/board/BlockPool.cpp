/*
 * Keeps released tiles in a last-in, first-out list and falls back to BlockFactory when it runs
 * dry. Block::Release feeds the list; GetBlock takes from it.
 */
#include "game/core/board/BlockPool.h"

#include <algorithm>
#include <utility>

#include "framework/Const.h"
#include "game/core/board/Block.h"
#include "game/core/board/BlockFactory.h"
#include "stage/core/Destroy.h"
#include "stage/core/SceneObject.h"

namespace Game::Korrow {

BlockPool& BlockPool::Instance() {
  if (!_instance) {
    Stage::SceneObject& object = Stage::SceneObject::Create(OBJECT_NAME);
    object.setLayer(Framework::Const::INVISIBLE);
    _instance = object.AddComponent<BlockPool>();
  }
  return *_instance;
}

void BlockPool::Awake() {
  // A pool already registered keeps its place; a later one does not replace it.
  if (!_instance) _instance = *this;
  if (!sceneObject().parent()) Stage::KeepAlive(sceneObject());
}

Block* BlockPool::GetBlock() {
  // Handles of tiles destroyed while idle are dropped until a live one turns up.
  while (!_blockList.empty()) {
    const Stage::Ref<Block> ref = std::move(_blockList.back());
    _blockList.pop_back();
    if (Block* block = ref.get()) {
      block->SetPooled(false);
      return block;
    }
  }
  return BlockFactory::CreateBlock();
}

void BlockPool::Recycle(Block& block) {
  // Tested before the flag is set below, otherwise no tile would ever be listed.
  if (!block.IsPooled()) _blockList.emplace_back(block);
  block.SetPooled(true);
  block.transform().SetParent(SelfTransform(), false);
}

}  // namespace Game::Korrow
