/*
 * Looks up the type information of three components and discards the results; the lookup is wanted
 * only for its registering effect.
 */
#include "objects/ObjectTypes.h"

#include "objects/ObjPool.h"
#include "objects/PreLoadManager.h"
#include "objects/SpriteAtlasManager.h"

namespace Framework::Obj {

void RegisterObjectTypes() {
  (void)Stage::TypeOf<Framework::Pool::ObjPool>();
  (void)Stage::TypeOf<Framework::Load::PreLoadManager>();
  (void)Stage::TypeOf<Game::SpriteAtlasManager::SpriteAtlasManager>();
}

}  // namespace Framework::Obj
