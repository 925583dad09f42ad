/*
 * Collects the type registrations of engine, framework and game in one call, followed by the
 * script class and Lua utility bindings, so that every program calling it works with the same set.
 */
#include "apps/player/PlayerTypes.h"

#include "effects/EffectTypes.h"
#include "framework/bootstrap/BootstrapTypes.h"
#include "game/core/manager/GameTypes.h"
#include "script/ScriptBindings.h"
#include "script/bridge/BridgeBindings.h"
#include "sound/SoundManager.h"
#include "stage/anim/AnimTypes.h"
#include "stage/audio/AudioSystem.h"
#include "stage/render/RenderTypes.h"
#include "stage/ui/UiTypes.h"
#include "stage/video/VideoTypes.h"
#include "ui/looplist/LoopListTypes.h"
#include "ui/uiext/UIExtTypes.h"
#include "update/updater/Updater.h"

namespace Player {

// The player calls this before it writes the Lua API stubs or creates the app, so a registration
// added here precedes both.
void RegisterPlayerTypes() {
  Stage::RegisterRenderTypes();
  Stage::RegisterUiTypes();
  Stage::RegisterAudioTypes();
  Stage::RegisterAnimTypes();
  Stage::RegisterVideoTypes();
  Framework::LoopList::RegisterLoopListTypes();
  Framework::UIExt::RegisterUIExtTypes();
  Framework::Sound::RegisterSoundTypes();
  Game::RegisterBootstrapTypes();
  Game::RegisterUpdaterTypes();
  Game::Effects::RegisterEffectTypes();
  Game::Korrow::RegisterGameTypes();
  scriptExt::BindScriptClasses();
  LuaBridge::BindLuaUtility();
}

}  // namespace Player
