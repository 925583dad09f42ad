#pragma once
// A Lua 5.4 state with the binding installed: standard libraries, vectors, the classes of
// the reflection registry and of the class bindings. Owns the state; closing it (or
// destroying the owner) releases every function and table C++ still holds.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "stage/lua/Function.h"
#include "stage/lua/LuaApi.h"
#include "stage/lua/Runtime.h"
#include "stage/lua/Stack.h"
#include "stage/lua/Table.h"

namespace Stage::Lua {

class State {
 public:
  State();
  ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  [[nodiscard]] bool IsOpen() const { return L_ != nullptr; }
  [[nodiscard]] lua_State* L() const { return L_; }

  // A built-in module opened by `open` on its first require.
  void Preload(std::string_view name, lua_CFunction open);
  // A module source asked after the preloaded modules, in the order added. It gets its own
  // copy of the required name, may rewrite it to name the chunk, and returns the chunk's
  // bytes or none.
  void AddLoader(Loader loader);

  // Runs `code` as a chunk. A syntax or runtime error is logged (with the Lua traceback)
  // and returns false; the message stays in lastError().
  bool Run(std::string_view code, std::string_view chunkName = "chunk");
  [[nodiscard]] const std::string& lastError() const;

  // The global `name` as a callback of the given shape; empty when it is no function.
  template <class Sig>
  [[nodiscard]] Function<Sig> GetFunction(std::string_view name) {
    if (!L_ || !PushGlobal(name)) return {};
    if (lua_type(L_, -1) != LUA_TFUNCTION) {
      lua_pop(L_, 1);
      return {};
    }
    return Function<Sig>(std::make_shared<const RegistryRef>(L_, core_, std::string(name)));
  }

  // Calls the global function `name` when there is one; false when there is none or it
  // raised an error (logged).
  template <class... A>
  bool Call(std::string_view name, const A&... args) {
    auto f = GetFunction<void(A...)>(name);
    return f && f(args...);
  }

  template <class V>
  void SetGlobal(std::string_view name, const V& value) {
    if (!L_) return;
    Push(L_, value);
    lua_setglobal(L_, std::string(name).c_str());
  }
  template <class T>
  [[nodiscard]] std::optional<T> GetGlobal(std::string_view name) {
    return Globals().Get<T>(name);
  }

  [[nodiscard]] Table Globals();
  [[nodiscard]] Table NewTable();

  // Per-frame housekeeping: a step of the garbage collector, dropping records of
  // subscriptions whose objects are gone.
  void Tick();
  // Closes the state; everything held into it turns inert. Safe to call twice.
  void Close();

  // Classes registered after the state was made become visible as globals.
  void ExposeNewClasses();

 private:
  bool PushGlobal(std::string_view name);

  std::shared_ptr<StateCore> core_;
  lua_State* L_ = nullptr;
  std::uint64_t allocationsAtLastTick_ = 0;  // allocator calls as of the last collector step
  std::unique_ptr<Runtime> runtime_;
  std::string closedError_;
  std::string warnings_;  // a warning in pieces, until its last piece comes
};

}  // namespace Stage::Lua
