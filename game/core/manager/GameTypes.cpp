/*
 * Asks for each component's type and drops the answer: the request itself makes the type known, so
 * the calls matter though their results go unused.
 */
#include "game/core/manager/GameTypes.h"

#include "game/core/bar/ClearBar.h"
#include "game/core/board/Block.h"
#include "game/core/board/BlockPool.h"
#include "game/core/manager/LevelManager.h"
#include "stage/reflect/TypeRegistry.h"
#include "ui/atlas/UIMatReplacer.h"

namespace Game::Korrow {

void RegisterGameTypes() {
  (void)Stage::TypeOf<LevelManager>();
  (void)Stage::TypeOf<ClearBar>();
  (void)Stage::TypeOf<Block>();
  (void)Stage::TypeOf<BlockPool>();
  (void)Stage::TypeOf<Framework::UIExt::UIMatReplacer>();
}

}  // namespace Game::Korrow
