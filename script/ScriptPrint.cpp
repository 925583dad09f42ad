/*
 * Builds one log line from the arguments of the scripts' `print` and installs that in place of the
 * global function.
 */
#include "script/ScriptPrint.h"

#include <cstddef>
#include <string_view>

#include "stage/log/Log.h"

namespace scriptExt {
namespace {

int PrintToLog(lua_State* L) {
  const int count = lua_gettop(L);
  luaL_Buffer line;
  luaL_buffinit(L, &line);
  // For print("a", 1, nil) the line is a, 1 and nil with a tab between them; no arguments give an
  // empty line. If a conversion raises, nothing is logged.
  for (int i = 1; i <= count; ++i) {
    if (i > 1) luaL_addchar(&line, '\t');
    luaL_tolstring(L, i, nullptr);  // honours __tostring and __name, and raises as print does
    luaL_addvalue(&line);
  }
  luaL_pushresult(&line);
  std::size_t size = 0;
  const char* text = lua_tolstring(L, -1, &size);
  // The pointer is still valid because the string remains on the stack, and the explicit size
  // keeps embedded zero bytes.
  Stage::Log::Info(std::string_view(text, size));
  return 0;
}

}  // namespace

void RoutePrintToLog(lua_State* L) {
  lua_pushcfunction(L, PrintToLog);
  lua_setglobal(L, "print");
}

}  // namespace scriptExt
