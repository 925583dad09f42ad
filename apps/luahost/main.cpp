// luahost: the game's Lua host as a command-line interpreter for script writers.
#include <string>
#include <vector>

#include "apps/luahost/LuaHost.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  return LuaHost::Run(args);
}
