/*
 * Sets development mode before Initialize; the callback logs its message whatever error it
 * receives.
 */
#include "framework/bootstrap/Startup.h"

#include "assets/service/Assets.h"
#include "stage/log/Log.h"

namespace Game::Korrow {

void Startup::Start() {
  hoard::Assets::development() = true;
  hoard::Assets::Initialize([](const std::string&) { Stage::Log::Info("可以开始了"); });
}

}  // namespace Game::Korrow
