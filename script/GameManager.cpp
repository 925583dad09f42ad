#include "script/GameManager.h"

#include "script/LuaManager.h"
#include "sdk/GameSdk.h"

namespace Game::Managers {

using scriptExt::LuaManager;

void GameManager::OnInit() {
  Framework::Sdk::GameSdk::Instance().Init("GameManager");
  LuaManager::Instance().Init();
  // Without the script archive the start-up ends here (the error is logged): no script runs.
  if (!LuaManager::Instance().initError().empty()) return;
  LuaManager::Instance().OnStart();
}

void GameManager::Update() { LuaManager::Instance().OnUpdate(); }

void GameManager::LateUpdate() { LuaManager::Instance().OnLateUpdate(); }

void GameManager::OnApplicationPause(bool paused) { LuaManager::Instance().OnPause(paused); }

void GameManager::OnRelease() {
  LuaManager::Instance().PreRelease();
  LuaManager::Instance().Release();
}

}  // namespace Game::Managers
