#pragma once
// The Lua host: owns the Lua state, its built-in modules and script loaders, runs the main
// script and forwards the frame, the late frame, pause changes, console lines and shutdown
// to the scripts' global functions.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/pattern/Singleton.h"
#include "script/LuaZip.h"
#include "stage/lua/State.h"

namespace scriptExt {

class LuaManager : public Framework::Pattern::Singleton::Singleton<LuaManager> {
 public:
  // The project's script folder; not used at run time.
  [[nodiscard]] static std::string LuaPath();

  // Makes the Lua state (its `print` writes to the log), its modules and the script loaders
  // (the archive first, then loose files). When the archive cannot be opened, Init stops
  // before adding the loaders and initError() tells why.
  void Init() override;
  // Runs "app/main", fetches its global functions and calls "Start".
  void OnStart();
  void OnUpdate();
  void OnLateUpdate();
  void OnPause(bool pause);
  void OnConsole(std::string_view params);
  // The archive entry "pb/" + filePath + ".pb", handed out once.
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> LoadPBytes(std::string_view filePath);
  // Calls "Exit" and forgets the scripts' functions.
  void PreRelease();
  // Closes the Lua state and the archive.
  void Release() override;

  // The error that ended the last Init early; empty when it ran through.
  [[nodiscard]] const std::string& initError() const { return _initError; }
  // The Lua state; null before Init and after Release.
  [[nodiscard]] Stage::Lua::State* luaVm() const { return _luaVm.get(); }

 private:
  friend class Framework::Pattern::Singleton::Singleton<LuaManager>;
  LuaManager() = default;
  void ClearFunctions();

  std::unique_ptr<Stage::Lua::State> _luaVm;
  Stage::Lua::Function<void()> _luaStart;
  Stage::Lua::Function<void()> _luaExit;
  Stage::Lua::Function<void(float, float)> _luaUpdate;
  Stage::Lua::Function<void(bool)> _luaOnPause;
  Stage::Lua::Function<void()> _luaLateUpdate;
  Stage::Lua::Function<void(std::string)> _luaConsole;
  LuaZip _luaZip;
  std::string _initError;
};

}  // namespace scriptExt
