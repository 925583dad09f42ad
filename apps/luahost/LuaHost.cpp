/*
 * Opens the game's Lua state and runs a script, standard input or a prompt in it. Run checks the
 * options and folders, opens the state, adds the module loaders and fills arg before script code
 * starts; the prompt comes last, in the same state, so it sees the globals the script left. Errors
 * travel on the Lua stack: a failed load or call leaves its message on top, and Report prints and
 * pops it. The exit code is 2 for a bad command line or folder and 1 for a state or script
 * failure.
 */
#include "apps/luahost/LuaHost.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "script/ScriptBindings.h"
#include "script/bridge/BridgeBindings.h"
#include "stage/lua/Function.h"
#include "stage/lua/Modules.h"
#include "stage/lua/State.h"

namespace LuaHost {
namespace {

// A module of a script folder, named as the game names modules: dots are folders.
std::optional<std::string> ReadModule(const std::filesystem::path& folder, std::string& name) {
  // With folder "lib", the name "a.b" reads lib/a/b.lua. `name` changes only once the file has
  // opened, so a miss leaves it as it was.
  std::string relative = name;
  std::replace(relative.begin(), relative.end(), '.', '/');
  const std::filesystem::path file = folder / (relative + ".lua");
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  name = file.string();  // the chunk is named by its file, as the standalone searcher does
  return bytes.str();
}

// arg[0] is the script, the script's arguments follow, the interpreter and options before it
// sit at negative indices.
void SetArgTable(lua_State* L, const std::vector<std::string>& argv, int scriptIndex) {
  // The two sizes only reserve room. For "luahost -i s.lua x" scriptIndex is 2, so "luahost" lands
  // at -2, "-i" at -1, "s.lua" at 0 and "x" at 1.
  lua_createtable(L, static_cast<int>(argv.size()), scriptIndex + 1);
  for (std::size_t i = 0; i < argv.size(); ++i) {
    lua_pushlstring(L, argv[i].data(), argv[i].size());
    lua_rawseti(L, -2, static_cast<lua_Integer>(i) - scriptIndex);
  }
  lua_setglobal(L, "arg");
}

void Report(lua_State* L, const char* program) {
  const char* message = lua_tostring(L, -1);
  std::fprintf(stderr, "%s: %s\n", program, message ? message : "(error object is not a string)");
  std::fflush(stderr);
  lua_pop(L, 1);
}

// Calls the function under `nargs` arguments with a traceback on error.
int ProtectedCall(lua_State* L, int nargs, int nresults) {
  // The function's index: with two arguments and a top of 3 it is 1. The handler is inserted
  // there, below the function, and removed afterwards so that only the results or the error value
  // remain.
  const int base = lua_gettop(L) - nargs;
  lua_pushcfunction(L, &Stage::Lua::detail::Traceback);
  lua_insert(L, base);
  const int status = lua_pcall(L, nargs, nresults, base);
  lua_remove(L, base);
  return status;
}

int RunScript(lua_State* L, const Options& options, const std::vector<std::string>& argv) {
  SetArgTable(L, argv, options.scriptIndex);
  const std::string& script = *options.script;
  // A null file name makes luaL_loadfile read standard input.
  const int status = luaL_loadfile(L, script == "-" ? nullptr : script.c_str());
  if (status != LUA_OK) {
    Report(L, "luahost");
    return 1;
  }
  for (const std::string& a : options.scriptArgs) lua_pushlstring(L, a.data(), a.size());
  if (ProtectedCall(L, static_cast<int>(options.scriptArgs.size()), 0) != LUA_OK) {
    Report(L, "luahost");
    return 1;
  }
  return 0;
}

// Whether the chunk failed only because the input ended inside it.
bool Incomplete(lua_State* L, int status) {
  if (status != LUA_ERRSYNTAX) return false;
  std::size_t size = 0;
  const char* message = lua_tolstring(L, -1, &size);
  // The parser's message ends with this token when the input ran out, as after "for i = 1, 2 do".
  // The size test comes first so that the subtraction cannot wrap and a null message, of size 0,
  // is not read.
  constexpr std::string_view eof = "<eof>";
  return size >= eof.size() && std::string_view(message + size - eof.size(), eof.size()) == eof;
}

void PrintResults(lua_State* L, int base) {
  const int n = lua_gettop(L) - base;
  if (n <= 0) return;
  lua_getglobal(L, "print");
  // Puts print below the results so that they become its arguments; base is the stack top from
  // before the chunk was loaded.
  lua_insert(L, base + 1);
  if (lua_pcall(L, n, 0, 0) != LUA_OK) Report(L, "luahost");
}

int Prompt(lua_State* L) {
  const bool interactive = isatty(STDIN_FILENO) != 0;
  if (interactive) std::printf("%s\n", LUA_RELEASE "  (luahost: the game's Lua host)");
  std::string line;
  for (;;) {
    if (interactive) std::fputs("> ", stdout), std::fflush(stdout);
    if (!std::getline(std::cin, line)) break;
    const int base = lua_gettop(L);
    // An expression first, so "1 + 1" prints its value as the standalone prompt does.
    const std::string asExpression = "return " + line;
    // An empty line compiles as a bare return and prints nothing. A statement such as "x = 1"
    // fails here and is compiled again as it stands.
    int status = luaL_loadbuffer(L, asExpression.data(), asExpression.size(), "=stdin");
    if (status != LUA_OK) {
      lua_pop(L, 1);
      std::string chunk = line;
      for (;;) {
        // The whole text so far is compiled again after each added line; a complete chunk or a
        // real syntax error ends the loop.
        status = luaL_loadbuffer(L, chunk.data(), chunk.size(), "=stdin");
        if (!Incomplete(L, status)) break;
        lua_pop(L, 1);
        if (interactive) std::fputs(">> ", stdout), std::fflush(stdout);
        if (!std::getline(std::cin, line)) break;
        chunk += "\n" + line;
      }
    }
    if (status == LUA_OK) status = ProtectedCall(L, 0, LUA_MULTRET);
    if (status == LUA_OK)
      PrintResults(L, base);
    else
      Report(L, "luahost");
    // Drops whatever the line left, so the stack does not grow from one line to the next.
    lua_settop(L, base);
  }
  if (interactive) std::fputs("\n", stdout);
  return 0;
}

}  // namespace

std::string ParseOptions(const std::vector<std::string>& argv, Options& out) {
  out = {};
  for (std::size_t i = 1; i < argv.size(); ++i) {
    const std::string& a = argv[i];
    if (a == "--help" || a == "-h") {
      out.help = true;
    } else if (a == "-i") {
      out.interactive = true;
    } else if (a == "--scripts") {
      if (i + 1 >= argv.size()) return "--scripts needs a folder";
      out.scriptFolders.push_back(argv[++i]);
    } else if (a == "--") {
      // The word after "--" is the script even when it starts with a dash.
      if (i + 1 < argv.size()) {
        out.script = argv[i + 1];
        out.scriptIndex = static_cast<int>(i + 1);
        out.scriptArgs.assign(argv.begin() + static_cast<std::ptrdiff_t>(i + 2), argv.end());
      }
      return {};
    } else if (a.size() > 1 && a[0] == '-') {
      return "unknown option " + a;
    } else {
      // The first word that is no option ends the parse: "luahost s.lua -i" hands -i to the script
      // instead of asking for the prompt. A lone "-" also arrives here, because the option test
      // wants more than one character.
      out.script = a;
      out.scriptIndex = static_cast<int>(i);
      out.scriptArgs.assign(argv.begin() + static_cast<std::ptrdiff_t>(i + 1), argv.end());
      return {};
    }
  }
  return {};
}

int Run(const std::vector<std::string>& argv) {
  Options options;
  if (auto error = ParseOptions(argv, options); !error.empty()) {
    std::fprintf(stderr, "luahost: %s\n\n%s", error.c_str(), std::string(kUsage).c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(std::string(kUsage).c_str(), stdout);
    return 0;
  }
  for (const std::string& folder : options.scriptFolders) {
    if (!std::filesystem::is_directory(folder)) {
      std::fprintf(stderr, "luahost: the script folder %s does not exist\n", folder.c_str());
      return 2;
    }
  }
  // The game's state: system classes bound first, then the state and its built-in modules.
  scriptExt::BindScriptClasses();
  LuaBridge::BindLuaUtility();
  Stage::Lua::State state;
  if (!state.IsOpen()) {
    std::fprintf(stderr, "luahost: %s\n", state.lastError().c_str());
    return 1;
  }
  Stage::Lua::RegisterBuiltinModules(state);
  for (const std::string& folder : options.scriptFolders)
    state.AddLoader([path = std::filesystem::path(folder)](std::string& name) { return ReadModule(path, name); });
  lua_State* L = state.L();
  // As the standalone interpreter: without a script, a terminal gets the prompt and
  // anything else is read as the script.
  const bool terminal = isatty(STDIN_FILENO) != 0;
  // Piped input without -i runs as one whole chunk; with -i the prompt reads it line by line.
  if (!options.script && !(terminal || options.interactive)) {
    options.script = "-";
    options.scriptIndex = static_cast<int>(argv.size());
  }
  int code = 0;
  if (options.script) {
    code = RunScript(L, options, argv);
  } else {
    SetArgTable(L, argv, static_cast<int>(argv.size()) - 1);
  }
  // A failed script skips the prompt, even with -i.
  if (code == 0 && (options.interactive || (!options.script && terminal))) code = Prompt(L);
  std::fflush(stdout);
  return code;
}

}  // namespace LuaHost
