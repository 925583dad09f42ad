/*
 * Makes a new tile by finding the tagged template in the scene, cloning it and handing back the
 * clone's Block; a failed step is logged and gives null, so callers must check the result.
 */
#include "game/core/board/BlockFactory.h"

#include <string>

#include "framework/Const.h"
#include "game/core/board/Block.h"
#include "stage/core/Destroy.h"
#include "stage/core/Instantiate.h"
#include "stage/log/Log.h"

namespace Game::Korrow {

Stage::SceneObject* BlockFactory::GenBlock() {
  Stage::SceneObject* tile = Stage::SceneObject::FindWithTag(Framework::Const::BLOCK);
  if (!tile) {
    Stage::Log::Error("BlockFactory: no object tagged \"" + std::string(Framework::Const::BLOCK) +
                      "\" to copy tiles from");
    return nullptr;
  }
  Stage::SceneObject& copy = Stage::Instantiate(*tile);
  copy.setTag(std::string(Framework::Const::UNTAGGED));
  return &copy;
}

Block* BlockFactory::CreateBlock() {
  Stage::SceneObject* copy = GenBlock();
  if (!copy) return nullptr;
  Block* block = copy->GetComponent<Block>();
  if (!block) {
    Stage::Log::Error("BlockFactory: the tile template has no Block component");
    // Without this the useless copy would stay in the scene; block is already null, so the return
    // below reports the failure.
    Stage::DestroyImmediate(*copy);
  }
  return block;
}

}  // namespace Game::Korrow
