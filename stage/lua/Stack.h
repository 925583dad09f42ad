/*
 * Converts C++ values to and from Lua, with the compiler choosing a Stack specialisation from the
 * type. The free functions Push and Read are the entry points, and Push also takes engine objects
 * by reference. Wrapper types build on simpler ones: Ref and shared pointers to engine objects
 * read through the raw pointer form, optionals through their inner type, and strings and bytes
 * through string_view. A conversion that fails therefore surfaces as the inner reader's ArgError.
 */
#pragma once
// Stack<T>: how a C++ value is pushed onto the Lua stack and read back from it. Numbers,
// booleans, strings, vectors, objects and bytes have direct forms; every other type with a
// Codec goes through a Value. Readers throw ArgError and never raise Lua errors themselves.
#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "stage/lua/ArgError.h"
#include "stage/lua/Handle.h"
#include "stage/lua/LuaApi.h"
#include "stage/lua/LuaValue.h"
#include "stage/lua/Vectors.h"
#include "stage/object/Object.h"
#include "stage/object/Ref.h"
#include "stage/reflect/Codec.h"

namespace Stage::Lua {

// Declared but not defined, so using a type that has no specialisation fails at compile time.
template <class T>
struct Stack;

// False, rather than a compile error, for a type whose Stack is undefined.
template <class T>
concept Pushable = requires(lua_State* L, const T& v) {
  Stack<T>::Push(L, v);
};

// Engine objects given by reference push as handles, like pointers.
template <class T>
void Push(lua_State* L, const T& value) {
  using D = std::remove_cvref_t<T>;
  // The empty third argument means no shared owner is handed over, unlike the shared_ptr form
  // below, so the handle does not keep the object alive.
  if constexpr (std::derived_from<D, Object>)
    PushObject(L, const_cast<D*>(&value), {}, typeid(D));
  else
    Stack<D>::Push(L, value);
}
// Needed because Stack has no form for const char*. A null pointer pushes nil, and the text ends
// at its first zero byte.
inline void Push(lua_State* L, const char* text) { lua_pushstring(L, text); }

// Unlike Push, T is used exactly as given, so callers name the plain type without const or
// reference.
template <class T>
[[nodiscard]] T Read(lua_State* L, int index) {
  return Stack<T>::Read(L, index);
}

template <>
struct Stack<bool> {
  static void Push(lua_State* L, bool v) { lua_pushboolean(L, v ? 1 : 0); }
  // Nil and a missing argument count as false, but Lua's truthiness is not applied: 0 or "yes"
  // throws.
  static bool Read(lua_State* L, int i) {
    const int t = lua_type(L, i);
    if (t == LUA_TBOOLEAN) return lua_toboolean(L, i) != 0;
    if (t == LUA_TNIL || t == LUA_TNONE) return false;
    throw ArgError(Expected("boolean", lua_typename(L, t)));
  }
};

template <class T>
requires(std::integral<T> && !std::same_as<T, bool>) struct Stack<T> {
  static void Push(lua_State* L, T v) { lua_pushinteger(L, static_cast<lua_Integer>(v)); }
  // Accepts integers and whole floats, but not numeric strings.
  static T Read(lua_State* L, int i) {
    lua_Integer n = 0;
    if (lua_isinteger(L, i)) {
      n = lua_tointeger(L, i);
    } else if (lua_type(L, i) == LUA_TNUMBER) {
      // lua_numbertointeger checks only the range and truncates, so 3.5 gives n = 3; the
      // comparison on the next line then rejects it because 3.0 differs from 3.5, while 3.0
      // passes.
      if (!lua_numbertointeger(lua_tonumber(L, i), &n)) throw ArgError("number has no integer representation");
      if (static_cast<lua_Number>(n) != lua_tonumber(L, i)) throw ArgError("number has no integer representation");
    } else {
      throw ArgError(Expected("integer", luaL_typename(L, i)));
    }
    // Stops a silent wrap in the cast: 300 read as std::uint8_t throws instead of becoming 44.
    if (!std::in_range<T>(n)) throw ArgError("integer " + std::to_string(n) + " is out of range");
    return static_cast<T>(n);
  }
};

template <std::floating_point T>
struct Stack<T> {
  static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
  static T Read(lua_State* L, int i) {
    // Integers and floats share this type tag, so both pass; a string such as "1.5" is refused
    // although lua_tonumber would convert it.
    if (lua_type(L, i) != LUA_TNUMBER) throw ArgError(Expected("number", luaL_typename(L, i)));
    return static_cast<T>(lua_tonumber(L, i));
  }
};

template <>
struct Stack<std::string_view> {
  static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
  // Valid while the value stays on the stack.
  static std::string_view Read(lua_State* L, int i) {
    const int t = lua_type(L, i);
    if (t != LUA_TSTRING && t != LUA_TNUMBER) throw ArgError(Expected("string", lua_typename(L, t)));
    std::size_t size = 0;
    // A number is converted to a string in place, changing the stack slot itself. The explicit
    // size keeps embedded zero bytes.
    const char* text = lua_tolstring(L, i, &size);
    return {text, size};
  }
};

template <>
struct Stack<std::string> {
  static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
  // Copies the text, so the result may outlive the stack slot.
  static std::string Read(lua_State* L, int i) { return std::string(Stack<std::string_view>::Read(L, i)); }
};

// Bytes travel as Lua strings.
template <>
struct Stack<std::vector<std::uint8_t>> {
  static void Push(lua_State* L, const std::vector<std::uint8_t>& v) {
    lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
  }
  static std::vector<std::uint8_t> Read(lua_State* L, int i) {
    const std::string_view s = Stack<std::string_view>::Read(L, i);
    // Each char is converted to an unsigned byte, so a char of -1 becomes 255.
    return {s.begin(), s.end()};
  }
};

template <class E>
requires std::is_enum_v<E>
struct Stack<E> {
  static void Push(lua_State* L, E v) { lua_pushinteger(L, static_cast<lua_Integer>(v)); }
  // Text is matched against the enumerator names, so "2" is not taken as a number. A number only
  // has to fit the underlying type.
  static E Read(lua_State* L, int i) {
    if (lua_type(L, i) == LUA_TSTRING) {
      const std::string_view text = Stack<std::string_view>::Read(L, i);
      for (const auto& [name, number] : EnumNames<E>::Get())
        if (name == text) return static_cast<E>(number);
      throw ArgError("unknown enumerator \"" + std::string(text) + "\"");
    }
    return static_cast<E>(Stack<std::underlying_type_t<E>>::Read(L, i));
  }
};

template <VectorValue V>
struct Stack<V> {
  static void Push(lua_State* L, const V& v) { PushVector(L, v); }
  static V Read(lua_State* L, int i) { return ReadVector<V>(L, i); }
};

template <>
struct Stack<Value> {
  static void Push(lua_State* L, const Value& v) { PushValue(L, v); }
  static Value Read(lua_State* L, int i) {
    Value out;
    // No type is given, so nothing tells ReadValue whether an empty table is a list or a record.
    if (auto error = ReadValue(L, i, nullptr, out); !error.empty()) throw ArgError(error);
    return out;
  }
};

// Engine objects by pointer: nil reads as null.
template <class T>
requires std::derived_from<T, Object>
struct Stack<T*> {
  static void Push(lua_State* L, T* v) { PushObject(L, v, {}, typeid(T)); }
  static T* Read(lua_State* L, int i) {
    Object* object = ReadObject(L, i);
    if (!object) return nullptr;
    // Tests the object's runtime type, so an instance of a class derived from T is accepted; the
    // error names that runtime type.
    if (auto* typed = dynamic_cast<T*>(object)) return typed;
    throw ArgError(BoundName(typeid(T)) + " expected, got " + BoundName(typeid(*object)));
  }
};

template <class T>
requires std::derived_from<T, Object>
struct Stack<Ref<T>> {
  static void Push(lua_State* L, const Ref<T>& v) { PushObject(L, v.get(), {}, typeid(T)); }
  static Ref<T> Read(lua_State* L, int i) { return Ref<T>(Stack<T*>::Read(L, i)); }
};

// Shared engine objects (assets) and shared plain objects.
template <class T>
struct Stack<std::shared_ptr<T>> {
  static void Push(lua_State* L, const std::shared_ptr<T>& v) {
    if constexpr (std::derived_from<T, Object>)
      PushObject(L, v.get(), v, typeid(T));
    else
      PushPlain(L, v, v.get(), typeid(T));
  }
  static std::shared_ptr<T> Read(lua_State* L, int i) {
    if constexpr (std::derived_from<T, Object>) {
      T* object = Stack<T*>::Read(L, i);
      if (!object) return nullptr;
      const Handle* h = ToHandle(L, i);
      // Without an owner there is no count to share, and the returned pointer could not keep the
      // object alive.
      if (!h->owner) throw ArgError("a shared " + BoundName(typeid(T)) + " expected, got an owned object");
      // Shares the handle's reference count while pointing at the typed object, so no second
      // control block is created.
      return std::shared_ptr<T>(h->owner, object);
    } else {
      std::shared_ptr<void> owner;
      void* object = ReadPlain(L, i, typeid(T), &owner);
      if (!object) return nullptr;
      // The void pointer carries no type, so the cast relies on ReadPlain having been asked for T.
      return std::shared_ptr<T>(owner, static_cast<T*>(object));
    }
  }
};

template <class T>
struct Stack<std::optional<T>> {
  static void Push(lua_State* L, const std::optional<T>& v) {
    if (v)
      Lua::Push(L, *v);
    else
      lua_pushnil(L);
  }
  static std::optional<T> Read(lua_State* L, int i) {
    // Comes before the inner reader, so nil means absent: an optional bool reads as nullopt where
    // a plain bool reads as false.
    if (lua_isnoneornil(L, i)) return std::nullopt;
    return Stack<T>::Read(L, i);
  }
};

// Any other type the reflection registry can describe: through a Value.
template <class T>
requires(HasCodec<T> && !std::is_arithmetic_v<T> && !std::is_enum_v<T> && !VectorValue<T>) struct Stack<T> {
  static void Push(lua_State* L, const T& v) { PushValue(L, Codec<T>::To(v)); }
  // Goes from Lua to Value, guided by the codec's type, and then from Value to T. Either step can
  // fail with its own text, and T must be default constructible.
  static T Read(lua_State* L, int i) {
    Value value;
    if (auto error = ReadValue(L, i, &Codec<T>::Type(), value); !error.empty()) throw ArgError(error);
    T out{};
    if (auto error = Codec<T>::From(value, out); !error.empty()) throw ArgError(error);
    return out;
  }
};

}  // namespace Stage::Lua
