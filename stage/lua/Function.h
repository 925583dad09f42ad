#pragma once
// Lua functions held by C++ as typed callbacks. A callback keeps its function in the
// state's registry until the last copy goes; once the state is closed it does nothing.
// Errors raised by the function are logged with their Lua traceback, never thrown.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include <typeinfo>

#include "stage/lua/Guarded.h"
#include "stage/lua/Invoke.h"
#include "stage/lua/LuaApi.h"
#include "stage/lua/Stack.h"

namespace Stage::Lua {

// Shared by a state and everything that refers into it; `L` is null once it is closed.
struct StateCore {
  lua_State* L = nullptr;
  std::uint64_t allocations = 0;  // calls of the state's allocator, for the per-frame tick
};

// A value held in the registry of a state.
class RegistryRef {
 public:
  // Takes the value on top of the stack.
  RegistryRef(lua_State* L, std::shared_ptr<StateCore> core, std::string name);
  ~RegistryRef();
  RegistryRef(const RegistryRef&) = delete;
  RegistryRef& operator=(const RegistryRef&) = delete;

  [[nodiscard]] lua_State* state() const { return core_->L; }
  [[nodiscard]] int id() const { return id_; }
  [[nodiscard]] const std::string& name() const { return name_; }

 private:
  std::shared_ptr<StateCore> core_;
  int id_;
  std::string name_;
};

namespace detail {
// The message handler of protected calls: the error with the Lua traceback appended.
int Traceback(lua_State* L);
// Logs the error (message and traceback) a failed call left on top; the caller pops it.
void ReportCallError(lua_State* L, const RegistryRef& function, int status);
// The shared core of the state `L` belongs to.
std::shared_ptr<StateCore> CoreOf(lua_State* L);
// Logs a call that found no room on the stack.
void ReportNoRoom(lua_State* L, const RegistryRef& function);
}  // namespace detail

template <class Sig>
class Function;

template <class R, class... Args>
class Function<R(Args...)> {
 public:
  // What a call gives back: whether it ran for void functions, else the result or none.
  using Result = std::conditional_t<std::is_void_v<R>, bool, std::optional<R>>;

  Function() = default;
  explicit Function(std::shared_ptr<const RegistryRef> function) : function_(std::move(function)) {}

  // A function to call: held, and its state still open.
  explicit operator bool() const { return function_ && function_->state(); }

  Result operator()(const std::remove_cvref_t<Args>&... args) const {
    lua_State* L = function_ ? function_->state() : nullptr;
    if (!L) return Result{};
    constexpr int kArgs = static_cast<int>(sizeof...(Args));
    if (!lua_checkstack(L, kArgs + 3)) {
      detail::ReportNoRoom(L, *function_);
      return Result{};
    }
    // The message handler sits below the function; it is addressed from the top, which
    // spares reading the stack's height on every call (this runs every frame).
    lua_pushcfunction(L, &detail::Traceback);
    lua_rawgeti(L, LUA_REGISTRYINDEX, function_->id());
    (Push(L, args), ...);
    const int status = lua_pcall(L, kArgs, std::is_void_v<R> ? 0 : 1, -(kArgs + 2));
    if (status != LUA_OK) {
      detail::ReportCallError(L, *function_, status);
      lua_pop(L, 2);  // the error and the handler
      return Result{};
    }
    if constexpr (std::is_void_v<R>) {
      lua_pop(L, 1);
      return true;
    } else {
      Result result;
      try {
        result = Stack<std::remove_cvref_t<R>>::Read(L, -1);
      } catch (const ArgError&) {
        // A result of the wrong type reads as none.
      }
      lua_pop(L, 2);
      return result;
    }
  }

  [[nodiscard]] const std::shared_ptr<const RegistryRef>& reference() const { return function_; }

 private:
  std::shared_ptr<const RegistryRef> function_;
};

// Lua functions read as callbacks; nil reads as an empty one.
template <class R, class... Args>
struct Stack<Function<R(Args...)>> {
  static void Push(lua_State* L, const Function<R(Args...)>& f) {
    if (f && f.reference()->state() == L)
      lua_rawgeti(L, LUA_REGISTRYINDEX, f.reference()->id());
    else
      lua_pushnil(L);
  }
  static Function<R(Args...)> Read(lua_State* L, int i) {
    const int t = lua_type(L, i);
    if (t == LUA_TNIL || t == LUA_TNONE) return {};
    if (t != LUA_TFUNCTION) throw ArgError(Expected("function", lua_typename(L, t)));
    lua_pushvalue(L, i);
    return Function<R(Args...)>(std::make_shared<const RegistryRef>(L, detail::CoreOf(L), std::string{}));
  }
};

namespace detail {
// A C++ callable held by a Lua closure (upvalue 1): arguments from 1.
template <class F, class R, class... Args>
int CallHeld(lua_State* L) {
  auto* f = static_cast<F*>(lua_touserdata(L, lua_upvalueindex(1)));
  return Guarded(L, "callback", [&] { return Call<R, Args...>(L, 1, *f); });
}
}  // namespace detail

// The same as std::function, for C++ interfaces that take plain callbacks; C++ callbacks
// push as Lua functions that call them.
template <class R, class... Args>
struct Stack<std::function<R(Args...)>> {
  static void Push(lua_State* L, const std::function<R(Args...)>& f) {
    using F = std::function<R(Args...)>;
    if (!f) {
      lua_pushnil(L);
      return;
    }
    new (lua_newuserdatauv(L, sizeof(F), 0)) F(f);
    if (luaL_newmetatable(L, typeid(F).name())) {
      lua_pushcfunction(L, [](lua_State* S) {
        static_cast<F*>(lua_touserdata(S, 1))->~F();
        return 0;
      });
      lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, &detail::CallHeld<F, R, Args...>, 1);
  }
  static std::function<R(Args...)> Read(lua_State* L, int i) {
    auto f = Stack<Function<R(Args...)>>::Read(L, i);
    if (!f) return {};
    if constexpr (std::is_void_v<R>) {
      return [f](Args... args) { (void)f(args...); };
    } else {
      return [f](Args... args) -> R { return f(args...).value_or(R{}); };
    }
  }
};

}  // namespace Stage::Lua
