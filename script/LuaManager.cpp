/*
 * Runs the scripts' life cycle on one Lua state: Init builds the state and its module loaders,
 * OnStart runs the main module and keeps its global functions, and the frame, pause and console
 * calls go to those kept functions. Shutdown is PreRelease, then Release: the first calls the
 * scripts' Exit while the state is still open, the second closes it.
 */
#include "script/LuaManager.h"

#include <exception>

#include "framework/logging/Debugger.h"
#include "script/LuaLoader.h"
#include "script/ScriptBindings.h"
#include "script/ScriptPrint.h"
#include "stage/log/Log.h"
#include "stage/lua/Modules.h"
#include "stage/paths/Paths.h"
#include "stage/time/Time.h"
#include "util/format/Format.h"

namespace scriptExt {

using Framework::Debugger::Debugger;

std::string LuaManager::LuaPath() { return (Stage::Paths::Current().appDataDir / "Scripts/LuaScripts").string(); }

void LuaManager::Init() {
  // This path does not call the scripts' Exit; only PreRelease does.
  if (_luaVm) Release();  // a second Init starts from a fresh state
  _initError.clear();
  BindScriptClasses();
  _luaVm = std::make_unique<Stage::Lua::State>();
  Stage::Lua::RegisterBuiltinModules(*_luaVm);
  if (_luaVm->L()) RoutePrintToLog(_luaVm->L());
  // A failed load leaves the state in place but without the loaders below, so a caller has to
  // check initError before OnStart, as GameManager does.
  _initError = _luaZip.LoadMain().error();
  if (!_initError.empty()) {
    Stage::Log::Error(_initError);
    return;
  }
  // The loader reads `_luaZip` of this object, so Release drops the state before it closes the
  // archive.
  _luaVm->AddLoader([this](std::string& name) { return _luaZip.Load(name); });
  Debugger::Log("Load in zip");
  _luaVm->AddLoader([](std::string& name) { return LuaLoader::LoadLuaData(name); });
}

void LuaManager::OnStart() {
  if (!_luaVm) return;
  Debugger::Log("lua start");
  if (!_luaVm->Run("require ('app/main')", "chunk")) return;  // logged by the state
  // Looked up only here, after the main module has had the chance to define them.
  _luaStart = _luaVm->GetFunction<void()>("Start");
  _luaExit = _luaVm->GetFunction<void()>("Exit");
  _luaUpdate = _luaVm->GetFunction<void(float, float)>("Update");
  _luaLateUpdate = _luaVm->GetFunction<void()>("LateUpdate");
  _luaOnPause = _luaVm->GetFunction<void(bool)>("OnPause");
  _luaConsole = _luaVm->GetFunction<void(std::string)>("OnConsole");
  if (_luaStart) (void)_luaStart();
}

void LuaManager::OnUpdate() {
  (void)_luaUpdate(Stage::Time::deltaTime(), Stage::Time::unscaledDeltaTime());  // does nothing when absent
  // Ticks even when the scripts have no Update, and also between PreRelease and Release, while the
  // state still exists.
  if (_luaVm) _luaVm->Tick();
}

void LuaManager::OnLateUpdate() {
  if (_luaLateUpdate) (void)_luaLateUpdate();
}

void LuaManager::OnPause(bool pause) {
  if (_luaOnPause) (void)_luaOnPause(pause);
}

void LuaManager::OnConsole(std::string_view params) {
  if (_luaConsole) (void)_luaConsole(std::string(params));
}

std::optional<std::vector<std::uint8_t>> LuaManager::LoadPBytes(std::string_view filePath) {
  std::string name(filePath);
  return _luaZip.LoadPBytes(name);
}

void LuaManager::ClearFunctions() {
  _luaStart = {};
  _luaExit = {};
  _luaUpdate = {};
  _luaOnPause = {};
  _luaLateUpdate = {};
  _luaConsole = {};
}

void LuaManager::PreRelease() {
  // Exit has to run first because ClearFunctions drops it too; a second PreRelease then finds none
  // and calls nothing.
  if (_luaExit) (void)_luaExit();
  ClearFunctions();
}

void LuaManager::Release() {
  Singleton::Release();
  if (_luaVm) {
    // A standard exception from closing is logged and swallowed so that the rest of the clean-up
    // still runs.
    try {
      _luaVm->Close();
    } catch (const std::exception& e) {
      Stage::Log::Info(
          Framework::Utility::Format("<color=green>LuaVm关闭时抛出的错误:{0}</color>", std::string_view(e.what())));
    }
  }
  // Functions still held would only keep dead references; the frame calls find none.
  ClearFunctions();
  _luaVm.reset();
  _luaZip.CloseZip();
}

}  // namespace scriptExt
