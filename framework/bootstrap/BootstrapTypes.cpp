/*
 * Asks Stage::TypeOf for each start-up component type, which registers it; call it before reading
 * a scene file that names one of them.
 */
#include "framework/bootstrap/BootstrapTypes.h"

#include "assets/service/Assets.h"
#include "assets/service/HoardInitializer.h"
#include "framework/bootstrap/Initializer.h"
#include "framework/bootstrap/SceneLoaderBehaviour.h"
#include "framework/bootstrap/Startup.h"

namespace Game {

void RegisterBootstrapTypes() {
  Stage::TypeOf<Initializer>();
  Stage::TypeOf<Gadget::SceneLoaderBehaviour>();
  Stage::TypeOf<Korrow::Startup>();
  Stage::TypeOf<hoard::Initializer>();
  Stage::TypeOf<hoard::Assets>();
}

}  // namespace Game
