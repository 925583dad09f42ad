#pragma once
// Calling C++ functions with arguments read from the Lua stack and results pushed back.
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "stage/lua/Stack.h"
#include "stage/reflect/Signature.h"

namespace Stage::Lua::detail {

using Stage::detail::Signature;

// How one parameter is read and held until the call: object references as pointers that
// must not be null, everything else as its value.
template <class A>
struct Arg {
  using Stored = std::remove_cvref_t<A>;
  static Stored Read(lua_State* L, int i) { return Stack<Stored>::Read(L, i); }
  static A Use(Stored& s) {
    if constexpr (std::is_reference_v<A>)
      return static_cast<A>(s);
    else
      return std::move(s);
  }
};

template <class A>
requires(std::is_reference_v<A>&& std::derived_from<std::remove_cvref_t<A>, Object>) struct Arg<A> {
  using Object_ = std::remove_cvref_t<A>;
  using Stored = Object_*;
  static Stored Read(lua_State* L, int i) {
    Stored object = Stack<Object_*>::Read(L, i);
    if (!object) throw ArgError(BoundName(typeid(Object_)) + " expected, got nil");
    return object;
  }
  static A Use(Stored& s) { return static_cast<A>(*s); }
};

template <class R>
int PushResult(lua_State* L, R&& result) {
  Push(L, result);
  return 1;
}

// Reads parameters A... from `first` on, calls `f` with `prefix...` before them.
template <class R, class... A, class F, class... P, std::size_t... I>
int CallWith(lua_State* L, int first, F& f, std::index_sequence<I...>, P&&... prefix) {
  // Braced initialisation reads the arguments left to right.
  std::tuple<typename Arg<A>::Stored...> args{Arg<A>::Read(L, first + static_cast<int>(I))...};
  if constexpr (std::is_void_v<R>) {
    std::invoke(f, std::forward<P>(prefix)..., Arg<A>::Use(std::get<I>(args))...);
    return 0;
  } else {
    return PushResult<R>(L, std::invoke(f, std::forward<P>(prefix)..., Arg<A>::Use(std::get<I>(args))...));
  }
}

template <class R, class... A, class F, class... P>
int Call(lua_State* L, int first, F& f, P&&... prefix) {
  return CallWith<R, A...>(L, first, f, std::index_sequence_for<A...>{}, std::forward<P>(prefix)...);
}

// Calls a callable of parameters (A...) read from `first`, with `prefix...` bound first
// (the parameters listed in Params after the prefix are read).
template <class F, class Params, std::size_t Skip>
struct Caller;
template <class F, class... A, std::size_t Skip>
struct Caller<F, std::tuple<A...>, Skip> {
  template <class R, class... P>
  static int Run(lua_State* L, int first, F& f, P&&... prefix) {
    return RunTail<R>(L, first, f, std::make_index_sequence<sizeof...(A) - Skip>{}, std::forward<P>(prefix)...);
  }
  template <class R, std::size_t... I, class... P>
  static int RunTail(lua_State* L, int first, F& f, std::index_sequence<I...>, P&&... prefix) {
    return Call<R, std::tuple_element_t<Skip + I, std::tuple<A...>>...>(L, first, f, std::forward<P>(prefix)...);
  }
};

}  // namespace Stage::Lua::detail
