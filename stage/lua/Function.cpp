/*
 * Keeps Lua functions in the registry for C++ callbacks and reports the errors they raise. A
 * RegistryRef owns one registry slot through the shared StateCore. When a protected call fails,
 * Traceback runs first as message handler and appends the stack; ReportCallError then splits that
 * text again for the log.
 */
#include "stage/lua/Function.h"

#include <string>

#include "stage/log/Log.h"
#include "stage/lua/Runtime.h"

namespace Stage::Lua {

RegistryRef::RegistryRef(lua_State* L, std::shared_ptr<StateCore> core, std::string name)
    : core_(std::move(core)), id_(luaL_ref(L, LUA_REGISTRYINDEX)), name_(std::move(name)) {}

RegistryRef::~RegistryRef() {
  // Closing the state frees the registry with it, so a null L means there is nothing left to
  // release.
  if (core_->L) luaL_unref(core_->L, LUA_REGISTRYINDEX, id_);
}

namespace detail {

int Traceback(lua_State* L) {
  const char* message = lua_tostring(L, 1);
  if (!message) {
    if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING)
      message = lua_tostring(L, -1);
    else
      message = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
  }
  // Level 1 leaves this handler out of the trace.
  luaL_traceback(L, L, message, 1);
  return 1;
}

std::shared_ptr<StateCore> CoreOf(lua_State* L) { return Runtime::Of(L).core(); }

namespace {
std::string Describe(lua_State* L, const RegistryRef& function) {
  if (!function.name().empty()) return function.name();
  lua_rawgeti(L, LUA_REGISTRYINDEX, function.id());
  lua_Debug info{};
  std::string text = "a Lua callback";
  // With ">" lua_getinfo pops the function, so the stack ends as it began.
  if (lua_getinfo(L, ">S", &info))
    text = "the Lua function at " + std::string(info.short_src) + ":" + std::to_string(info.linedefined);
  return text;
}
}  // namespace

void ReportCallError(lua_State* L, const RegistryRef& function, int status) {
  std::size_t size = 0;
  const char* raw = lua_tolstring(L, -1, &size);
  std::string text = raw ? std::string(raw, size) : std::string("(no error message)");
  // Lua does not run the message handler for memory errors, so no traceback is found below.
  if (status == LUA_ERRMEM) text = "not enough memory";
  std::string traceback;
  if (const auto at = text.find("\nstack traceback:\n"); at != std::string::npos) {
    traceback = text.substr(at + 1);
    text.resize(at);
  }
  Runtime::Of(L).lastError = text;
  Log::Write(LogLevel::Error, "Lua error in " + Describe(L, function) + ": " + text, traceback);
}

void ReportNoRoom(lua_State* L, const RegistryRef& function) {
  Log::Error("Lua stack overflow calling " + Describe(L, function));
}

}  // namespace detail
}  // namespace Stage::Lua
