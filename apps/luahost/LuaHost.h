#pragma once
// luahost: runs a Lua file (or an interactive prompt) in the game's own Lua state, with its
// built-in modules and, given a script folder, the game's way of finding modules in it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace LuaHost {

inline constexpr std::string_view kUsage =
    "usage: luahost [options] [script [args...]]\n"
    "  Runs script in the game's Lua host (its built-in modules and system classes), with\n"
    "  arg and ... set as the standalone interpreter sets them; \"-\" is standard input.\n"
    "  Without a script: an interactive prompt on a terminal, else standard input as a script.\n"
    "  --scripts DIR  modules are also looked up in DIR as the game names them:\n"
    "                 require \"a.b\" reads DIR/a/b.lua\n"
    "  -i             the interactive prompt after the script\n"
    "  --help         this text\n";

struct Options {
  std::vector<std::string> scriptFolders;
  std::optional<std::string> script;  // none: the prompt
  std::vector<std::string> scriptArgs;
  int scriptIndex = 0;       // where the script name stood in argv (arg[0])
  bool interactive = false;  // -i
  bool help = false;
};

// Empty on success, else what is wrong with the command line.
[[nodiscard]] std::string ParseOptions(const std::vector<std::string>& argv, Options& out);

// Runs as `argv` asks (argv[0] is the program); returns the exit code. Script output goes to
// standard output, errors with their traceback to standard error.
int Run(const std::vector<std::string>& argv);

}  // namespace LuaHost
