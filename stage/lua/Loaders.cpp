/*
 * Lets `require` find modules through C++ loaders. AddLoader stores a loader and inserts a
 * Searcher closure for it into package.searchers; `require` later runs Searcher, which asks the
 * loader for the script's bytes and compiles them.
 */
#include "stage/lua/Runtime.h"

#include <exception>

#include "stage/log/Log.h"

namespace Stage::Lua {

namespace {
int Searcher(lua_State* L) {
  const auto* loader = static_cast<const Loader*>(lua_touserdata(L, lua_upvalueindex(1)));
  const char* module = lua_tostring(L, 1);
  if (!module) return 0;
  bool failed = false;
  {
    std::string name = module;
    std::optional<std::string> bytes;
    try {
      bytes = (*loader)(name);
    } catch (const std::exception& e) {
      Log::Error(std::string("Lua module loader failed for '") + module + "': " + e.what());
    }
    if (!bytes) {
      lua_pushfstring(L, "no script '%s' from a script loader", module);
      return 1;
    }
    // The "@" marks the name as a file name, so messages read like "door:12:" instead of quoting
    // the source.
    const std::string chunkName = "@" + name;
    if (luaL_loadbuffer(L, bytes->data(), bytes->size(), chunkName.c_str()) != LUA_OK) {
      failed = true;
    } else {
      lua_pushstring(L, name.c_str());
    }
  }
  // lua_error may jump past C++ destructors, so the error is raised only after the strings above
  // are gone.
  if (failed) return luaL_error(L, "error loading module '%s':\n\t%s", module, lua_tostring(L, -1));
  return 2;
}
}  // namespace

void Runtime::AddLoader(Loader loader) {
  lua_State* L = L_;
  loaders_.push_back(std::make_unique<Loader>(std::move(loader)));
  lua_getglobal(L, "package");
  if (lua_getfield(L, -1, "searchers") != LUA_TTABLE) {
    lua_pop(L, 2);
    Log::Error("Lua: package.searchers is missing; the script loader was not added");
    return;
  }
  // After the preload searcher and the loaders added before this one.
  const auto position = static_cast<lua_Integer>(loaders_.size()) + 1;
  // Entries move up from the end so none is overwritten before it is copied. For the first loader
  // the position is 2: with four searchers, 4, 3 and 2 move to 5, 4 and 3.
  for (auto i = static_cast<lua_Integer>(lua_rawlen(L, -1)); i >= position; --i) {
    lua_rawgeti(L, -1, i);
    lua_rawseti(L, -2, i + 1);
  }
  // The closure holds the Loader's bare address, which stays put when loaders_ grows because each
  // Loader is allocated separately.
  lua_pushlightuserdata(L, loaders_.back().get());
  lua_pushcclosure(L, Searcher, 1);
  lua_rawseti(L, -2, position);
  lua_pop(L, 2);
}

}  // namespace Stage::Lua
