#include "script/ConsoleManager.h"

#include "script/LuaManager.h"
#include "sdk/ServiceCommands.h"
#include "stage/console/Console.h"
#include "stage/time/App.h"

namespace miscExt {

void ConsoleManager::OnInit() {
  auto& console = Stage::App::Current().Module<Stage::Console>();
  if (!console.HasCommand("lua")) console.RegisterCommand("lua", "execute lua", &ConsoleManager::ExecuteLua);
  // The service stand-ins' switches, so that the game can be played through every branch.
  Framework::Sdk::RegisterServiceCommands(console, Stage::App::Current());
}

void ConsoleManager::ExecuteLua(std::string_view param) { scriptExt::LuaManager::Instance().OnConsole(param); }

}  // namespace miscExt
