#pragma once
// What a C++ parameter or result is called in the annotations script writers' editors read
// ("integer", "Vector3", "Transform", "fun(p1: number)"). Class names are looked up when the
// annotations are written, after every class is registered.
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "stage/lua/Vectors.h"
#include "stage/object/Object.h"
#include "stage/object/Ref.h"
#include "stage/reflect/Value.h"

namespace Stage::Lua {

template <class Sig>
class Function;
class Table;

using ScriptTypeFn = std::string (*)();

// The registered name of a C++ class, "any" when it has none.
[[nodiscard]] std::string RegisteredScriptName(std::type_index type);

template <class T>
struct ScriptType {
  static std::string Name() {
    using D = std::remove_cvref_t<T>;
    if constexpr (std::is_void_v<D>)
      return "nil";
    else if constexpr (std::is_same_v<D, bool>)
      return "boolean";
    else if constexpr (std::is_enum_v<D> || std::is_integral_v<D>)
      return "integer";
    else if constexpr (std::is_floating_point_v<D>)
      return "number";
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view> ||
                       std::is_same_v<D, const char*> || std::is_same_v<D, std::vector<std::uint8_t>>)
      return "string";
    else if constexpr (VectorValue<D>)
      return VectorKindName(KindOf<D>());
    else if constexpr (std::is_pointer_v<D> && std::derived_from<std::remove_cv_t<std::remove_pointer_t<D>>, Object>)
      return RegisteredScriptName(typeid(std::remove_cv_t<std::remove_pointer_t<D>>)) + "|nil";
    else if constexpr (std::derived_from<D, Object>)
      return RegisteredScriptName(typeid(D));
    else if constexpr (std::is_same_v<D, Table>)
      return "table";
    else
      return "any";
  }
};

template <class T>
struct ScriptType<Ref<T>> {
  static std::string Name() { return ScriptType<T*>::Name(); }
};
template <class T>
struct ScriptType<std::shared_ptr<T>> {
  static std::string Name() { return RegisteredScriptName(typeid(T)) + "|nil"; }
};
template <class T>
struct ScriptType<std::optional<T>> {
  static std::string Name() {
    std::string inner = ScriptType<T>::Name();
    if (inner.size() < 4 || inner.compare(inner.size() - 4, 4, "|nil") != 0) inner += "|nil";
    return inner;
  }
};
template <class T>
requires(!std::is_same_v<T, std::uint8_t>) struct ScriptType<std::vector<T>> {
  static std::string Name() { return ScriptType<T>::Name() + "[]"; }
};
// A callback: "fun(p1: number, p2: number): boolean".
template <class R, class... A>
std::string CallbackName() {
  const std::vector<std::string> params{ScriptType<A>::Name()...};
  std::string out = "fun(";
  for (std::size_t i = 0; i < params.size(); ++i) out += (i ? ", p" : "p") + std::to_string(i + 1) + ": " + params[i];
  out += ")";
  if constexpr (!std::is_void_v<R>) out += ": " + ScriptType<R>::Name();
  return out;
}
template <class R, class... A>
struct ScriptType<Function<R(A...)>> {
  static std::string Name() { return CallbackName<R, A...>(); }
};
template <class R, class... A>
struct ScriptType<std::function<R(A...)>> {
  static std::string Name() { return CallbackName<R, A...>(); }
};

// A member's parameters (after `Skip` leading ones: the object itself) and result.
struct MemberDoc {
  std::vector<ScriptTypeFn> params;
  ScriptTypeFn result = nullptr;  // null: nothing returned
  bool known = true;              // false: works on the stack itself, any arguments
  // The forms a member that reads the stack itself takes, when its binding names them.
  std::vector<MemberDoc> forms;
};

template <class Params, class R, std::size_t Skip>
MemberDoc DocOf() {
  MemberDoc doc;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (doc.params.push_back(&ScriptType<std::tuple_element_t<Skip + I, Params>>::Name), ...);
  }
  (std::make_index_sequence<std::tuple_size_v<Params> - Skip>{});
  if constexpr (!std::is_void_v<R>) doc.result = &ScriptType<R>::Name;
  return doc;
}

// The doc of one form written as a function type, e.g. Vector3(Component*).
template <class F>
struct FormDoc;
template <class R, class... A>
struct FormDoc<R(A...)> {
  static MemberDoc Make() { return DocOf<std::tuple<A...>, R, 0>(); }
};

}  // namespace Stage::Lua
