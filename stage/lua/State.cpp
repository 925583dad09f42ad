#include "stage/lua/State.h"

#include <cstdlib>

#include "stage/log/Log.h"
#include "stage/lua/Binding.h"
#include "stage/lua/Vectors.h"

namespace Stage::Lua {
namespace {

int Panic(lua_State* L) {
  const char* message = lua_tostring(L, -1);
  Log::Error(std::string("Lua panic: ") + (message ? message : "(no message)"));
  return 0;  // Lua aborts the program
}

// Lua's warnings (errors in finalizers among them) go to the engine log.
void Warn(void* ud, const char* message, int toContinue) {
  auto* pending = static_cast<std::string*>(ud);
  if (!toContinue && pending->empty() && message[0] == '@') return;  // control messages
  *pending += message;
  if (!toContinue) {
    Log::Warning("Lua warning: " + *pending);
    pending->clear();
  }
}

// The standard allocator, counting its calls so the per-frame tick can tell whether the
// scripts allocated (or freed) without asking the collector.
void* CountingAllocate(void* ud, void* block, std::size_t, std::size_t size) {
  ++static_cast<StateCore*>(ud)->allocations;
  if (size == 0) {
    std::free(block);
    return nullptr;
  }
  return std::realloc(block, size);
}

}  // namespace

State::State() : core_(std::make_shared<StateCore>()) {
  BindEngineClasses();
  L_ = lua_newstate(CountingAllocate, core_.get());
  if (!L_) {
    closedError_ = "the Lua state could not be made (out of memory)";
    Log::Error(closedError_);
    return;
  }
  lua_atpanic(L_, Panic);
  runtime_ = std::make_unique<Runtime>(L_, core_);
  lua_setwarnf(L_, Warn, &warnings_);
  luaL_openlibs(L_);
  OpenVectors(L_);
  core_->L = L_;
  runtime_->ExposeAll();
}

State::~State() { Close(); }

void State::Close() {
  if (!L_) return;
  runtime_->RemoveAllSubscriptions();
  lua_State* L = L_;
  // Nothing held into the state may touch it from here on, finalizers included.
  core_->L = nullptr;
  L_ = nullptr;
  lua_close(L);
  runtime_.reset();
  closedError_ = "the Lua state is closed";
}

const std::string& State::lastError() const { return runtime_ ? runtime_->lastError : closedError_; }

void State::Preload(std::string_view name, lua_CFunction open) {
  if (!L_) return;
  luaL_getsubtable(L_, LUA_REGISTRYINDEX, LUA_PRELOAD_TABLE);
  lua_pushcfunction(L_, open);
  lua_setfield(L_, -2, std::string(name).c_str());
  lua_pop(L_, 1);
}

void State::AddLoader(Loader loader) {
  if (L_) runtime_->AddLoader(std::move(loader));
}

bool State::Run(std::string_view code, std::string_view chunkName) {
  if (!L_) return false;
  const int base = lua_gettop(L_);
  lua_pushcfunction(L_, &detail::Traceback);
  const std::string name = "=" + std::string(chunkName);
  int status = luaL_loadbuffer(L_, code.data(), code.size(), name.c_str());
  if (status == LUA_OK) status = lua_pcall(L_, 0, 0, base + 1);
  if (status == LUA_OK) {
    lua_settop(L_, base);
    return true;
  }
  std::size_t size = 0;
  const char* raw = lua_tolstring(L_, -1, &size);
  std::string text = raw ? std::string(raw, size) : std::string("(no error message)");
  std::string traceback;
  if (const auto at = text.find("\nstack traceback:\n"); at != std::string::npos) {
    traceback = text.substr(at + 1);
    text.resize(at);
  }
  runtime_->lastError = text;
  Log::Write(LogLevel::Error, "Lua error in " + std::string(chunkName) + ": " + text, traceback);
  lua_settop(L_, base);
  return false;
}

bool State::PushGlobal(std::string_view name) {
  if (!lua_checkstack(L_, 3)) return false;
  lua_pushglobaltable(L_);
  lua_pushlstring(L_, name.data(), name.size());
  lua_rawget(L_, -2);
  lua_remove(L_, -2);
  return true;
}

Table State::Globals() {
  if (!L_) return {};
  lua_pushglobaltable(L_);
  return Table(std::make_shared<const RegistryRef>(L_, core_, "_G"));
}

Table State::NewTable() {
  if (!L_) return {};
  lua_newtable(L_);
  return Table(std::make_shared<const RegistryRef>(L_, core_, "table"));
}

void State::Tick() {
  if (!L_) return;
  // A collector step only when the scripts allocated since the last one: an idle frame costs
  // nothing, and Lua's own allocation-driven collection goes on regardless.
  if (core_->allocations != allocationsAtLastTick_) {
    lua_gc(L_, LUA_GCSTEP, 0);
    allocationsAtLastTick_ = core_->allocations;
  }
  if (runtime_->HasSubscriptions()) runtime_->PurgeSubscriptions();
}

void State::ExposeNewClasses() {
  if (L_) runtime_->ExposeAll();
}

}  // namespace Stage::Lua
