/*
 * Converts C++ values to and from Value by picking a Codec specialisation at compile time. The
 * Type() bodies here keep their descriptor in a function-local static, so other descriptors can
 * point at it for the rest of the program. From() returns an error text, empty on success, and
 * writes to `out` only once the input is accepted. Vectors, enumerations and variants delegate to
 * the codecs of the types they are made of, so checks such as the integer range apply inside them
 * too.
 */
#pragma once
// Codec<T>: how a C++ field type maps to a Value and back, and which ValueType it has.
#include <cmath>
#include <concepts>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

#include "stage/reflect/FieldInfo.h"
#include "stage/reflect/Value.h"
#include "stage/reflect/ValueType.h"

namespace Stage {

class SceneObject;
class Component;
template <class T>
const TypeInfo& TypeOf();
template <class T>
class StructBuilder;

// No general definition: a type without a specialisation stays incomplete, so HasCodec is false
// for it and using its codec fails to compile.
template <class T>
struct Codec;

// Enumerations may name their values for files and dumps by specialising this.
template <class E>
struct EnumNames {
  // With this empty default an enumeration is read from numbers only; a string is reported as
  // unknown.
  static std::vector<std::pair<std::string, std::int64_t>> Get() { return {}; }
};

// A plain struct with `static void Reflect(StructBuilder<T>&)` is a serializable part.
template <class T>
concept ReflectedStruct = requires(StructBuilder<T>& b) {
  T::Reflect(b);
}
&&!std::derived_from<T, Object>;

template <class T>
concept HasCodec = requires(const T& t, const Value& v, T& out) {
  { Codec<T>::Type() } -> std::same_as<const ValueType&>;
  { Codec<T>::To(t) } -> std::same_as<Value>;
  { Codec<T>::From(v, out) } -> std::same_as<std::string>;
};

namespace detail {
inline std::string Expected(const char* what, const Value& got) {
  return std::string("expected ") + what + ", got " + KindName(got);
}
// The static belongs to one T, so `kind` and `name` count only on the first call for that T. int
// and short both get the name "int" but have descriptors at different addresses.
template <class T>
const ValueType& SimpleType(ValueKind kind, const char* name) {
  static const ValueType type{.kind = kind, .name = name};
  return type;
}
}  // namespace detail

template <>
struct Codec<bool> {
  static const ValueType& Type() { return detail::SimpleType<bool>(ValueKind::Bool, "bool"); }
  static Value To(bool v) { return v; }
  static std::string From(const Value& v, bool& out) {
    if (const auto* b = v.Get<bool>()) return out = *b, std::string{};
    return detail::Expected("a boolean", v);
  }
};

template <class T>
requires(std::integral<T> && !std::same_as<T, bool>) struct Codec<T> {
  static const ValueType& Type() { return detail::SimpleType<T>(ValueKind::Int, "int"); }
  static Value To(T v) { return static_cast<std::int64_t>(v); }
  static std::string From(const Value& v, T& out) {
    std::int64_t n = 0;
    // A double is taken when it is a whole number: 3.0 reads as 3, 3.5 is refused. NaN fails the
    // floor comparison and infinity the size bound, which lies just below 2^63 (about 9.22e18), so
    // the cast to int64 cannot overflow.
    if (const auto* i = v.Get<std::int64_t>()) {
      n = *i;
    } else if (const auto* d = v.Get<double>(); d && std::floor(*d) == *d && std::fabs(*d) < 9.0e18) {
      n = static_cast<std::int64_t>(*d);
    } else {
      return detail::Expected("an integer", v);
    }
    // Checked before narrowing, where a cast would wrap: 300 for an 8-bit unsigned field gives an
    // error rather than 44, and -1 is refused by unsigned fields.
    if (!std::in_range<T>(n)) return "integer " + std::to_string(n) + " is out of range";
    out = static_cast<T>(n);
    return {};
  }
};

template <std::floating_point T>
struct Codec<T> {
  static const ValueType& Type() { return detail::SimpleType<T>(ValueKind::Float, "float"); }
  static Value To(T v) { return static_cast<double>(v); }
  static std::string From(const Value& v, T& out) {
    if (const auto* d = v.Get<double>()) return out = static_cast<T>(*d), std::string{};
    if (const auto* i = v.Get<std::int64_t>()) return out = static_cast<T>(*i), std::string{};
    return detail::Expected("a number", v);
  }
};

template <>
struct Codec<std::string> {
  static const ValueType& Type() { return detail::SimpleType<std::string>(ValueKind::String, "string"); }
  static Value To(const std::string& v) { return v; }
  static std::string From(const Value& v, std::string& out) {
    if (const auto* s = v.Get<std::string>()) return out = *s, std::string{};
    return detail::Expected("a string", v);
  }
};

// Math values map to their own alternatives, each with its kind and its name.
struct MathValueInfo {
  ValueKind kind = ValueKind::Struct;
  const char* name = nullptr;  // none: not a math value
};
// The unspecialised value has a null name, which keeps other types out of the math Codec below.
// Specialise it before the codec's first use.
template <class T>
inline constexpr MathValueInfo kMathValue{};
template <>
inline constexpr MathValueInfo kMathValue<Vector2>{ValueKind::Vector2, "Vector2"};
template <>
inline constexpr MathValueInfo kMathValue<Vector3>{ValueKind::Vector3, "Vector3"};
template <>
inline constexpr MathValueInfo kMathValue<Vector4>{ValueKind::Vector4, "Vector4"};
template <>
inline constexpr MathValueInfo kMathValue<Quaternion>{ValueKind::Quaternion, "Quaternion"};
template <>
inline constexpr MathValueInfo kMathValue<Color>{ValueKind::Color, "Color"};
template <>
inline constexpr MathValueInfo kMathValue<Rect>{ValueKind::Rect, "Rect"};

template <class T>
requires(kMathValue<T>.name != nullptr) struct Codec<T> {
  static const ValueType& Type() { return detail::SimpleType<T>(kMathValue<T>.kind, kMathValue<T>.name); }
  static Value To(const T& v) { return v; }
  static std::string From(const Value& v, T& out) {
    if (const auto* p = v.Get<T>()) return out = *p, std::string{};
    return detail::Expected(("a " + std::string(kMathValue<T>.name)).c_str(), v);
  }
};

template <class E>
requires std::is_enum_v<E>
struct Codec<E> {
  static const ValueType& Type() {
    static const ValueType type{.kind = ValueKind::Enum, .name = "enum", .enumerators = EnumNames<E>::Get()};
    return type;
  }
  static Value To(E v) { return static_cast<std::int64_t>(v); }
  static std::string From(const Value& v, E& out) {
    if (const auto* text = v.Get<std::string>()) {
      for (const auto& [name, number] : Type().enumerators)
        if (name == *text) return out = static_cast<E>(number), std::string{};
      return "unknown enumerator \"" + *text + "\"";
    }
    // Numbers go through the underlying type's codec and so get its range check: 300 fails for an
    // enumeration over std::uint8_t. A number in range is accepted even when no enumerator has it.
    std::underlying_type_t<E> n{};
    if (auto error = Codec<std::underlying_type_t<E>>::From(v, n); !error.empty()) return error;
    out = static_cast<E>(n);
    return {};
  }
};

template <class T>
struct Codec<std::vector<T>> {
  static const ValueType& Type() {
    // `element` points at the element codec's own static, and names nest: a vector of int vectors
    // is a "list of list of int".
    static const ValueType type{
        .kind = ValueKind::List, .name = "list of " + Codec<T>::Type().name, .element = &Codec<T>::Type()};
    return type;
  }
  static Value To(const std::vector<T>& v) {
    ValueList list;
    list.reserve(v.size());
    for (const auto& e : v) list.push_back(Codec<T>::To(e));
    return list;
  }
  static std::string From(const Value& v, std::vector<T>& out) {
    const auto* list = v.Get<ValueList>();
    if (!list) return detail::Expected("an array", v);
    // Elements are read into a separate vector, so a failure halfway leaves `out` untouched. Each
    // level puts its index in front: a bad third entry in the first inner list starts with "[0]:
    // [2]: ". T must be default-constructible.
    std::vector<T> result(list->size());
    for (std::size_t i = 0; i < list->size(); ++i)
      if (auto error = Codec<T>::From((*list)[i], result[i]); !error.empty())
        return "[" + std::to_string(i) + "]: " + error;
    out = std::move(result);
    return {};
  }
};

// References to scene objects and components inside the same tree.
template <class T>
requires std::derived_from<T, Object>
struct Codec<Ref<T>> {
  static const ValueType& Type();
  static Value To(const Ref<T>& v) { return Ref<Object>(v.get()); }
  static std::string From(const Value& v, Ref<T>& out) {
    if (v.IsNull()) return out.reset(), std::string{};
    const auto* ref = v.Get<Ref<Object>>();
    if (!ref) return detail::Expected("an object reference", v);
    // A null value and a reference that points at nothing both clear the field; without this check
    // the empty one would fail the cast below and be reported as a wrong type.
    if (!*ref) return out.reset(), std::string{};
    auto* typed = dynamic_cast<T*>(ref->get());
    if (!typed) return "the referenced object is not a " + Type().name;
    out = Ref<T>(typed);
    return {};
  }
};

// Shared assets (textures, sprites, materials, data assets) held by pointer.
template <class T>
requires std::derived_from<T, Object>
struct Codec<std::shared_ptr<T>> {
  static const ValueType& Type() {
    // Lets code that has only the descriptor test an object against T; derived types pass.
    static const ValueType type{.kind = ValueKind::Asset, .name = "asset", .accepts = [](const Object& o) {
                                  return dynamic_cast<const T*>(&o) != nullptr;
                                }};
    return type;
  }
  static Value To(const std::shared_ptr<T>& v) { return AssetValue{v, {}}; }
  static std::string From(const Value& v, std::shared_ptr<T>& out) {
    if (v.IsNull()) return out.reset(), std::string{};
    const auto* asset = v.Get<AssetValue>();
    if (!asset) return detail::Expected("an asset", v);
    if (!asset->asset) return out.reset(), std::string{};
    auto typed = std::dynamic_pointer_cast<T>(asset->asset);
    if (!typed) return "the asset \"" + asset->path + "\" has the wrong type";
    out = std::move(typed);
    return {};
  }
};

// Plain C++ objects (not engine objects) held by pointer: results scripts keep as handles.
template <class T>
requires(std::is_class_v<T> && !std::derived_from<T, Object>) struct Codec<std::shared_ptr<T>> {
  static const ValueType& Type() {
    static const ValueType type{.kind = ValueKind::Plain, .name = "plain object", .plainType = &typeid(T)};
    return type;
  }
  static Value To(const std::shared_ptr<T>& v) {
    if (!v) return {};
    return PlainValue{v, typeid(T)};
  }
  static std::string From(const Value& v, std::shared_ptr<T>& out) {
    if (v.IsNull()) return out.reset(), std::string{};
    const auto* plain = v.Get<PlainValue>();
    // The types must be equal, since static_pointer_cast checks nothing itself. To() records the
    // declared T, so a handle stored as a derived class is refused by a field of its base class.
    if (!plain || plain->type != typeid(T)) return detail::Expected("a plain object of its own type", v);
    out = std::static_pointer_cast<T>(plain->object);
    return {};
  }
};

// One of a few types: a value takes the first that reads it (a state's name, else its hash).
template <class... T>
requires(sizeof...(T) > 1 && (HasCodec<T> && ...)) struct Codec<std::variant<T...>> {
  static const ValueType& Type() {
    // Built once from the alternatives in their declared order; a variant of string and int is
    // named "string or int".
    static const ValueType type = [] {
      ValueType t{.kind = ValueKind::Choice, .choices = {&Codec<T>::Type()...}};
      for (const ValueType* choice : t.choices) t.name += (t.name.empty() ? "" : " or ") + choice->name;
      return t;
    }();
    return type;
  }
  static Value To(const std::variant<T...>& v) {
    return std::visit(
        [](const auto& alternative) { return Codec<std::decay_t<decltype(alternative)>>::To(alternative); }, v);
  }
  static std::string From(const Value& v, std::variant<T...>& out) {
    // The fold stops at the first success, so declaration order decides. With int before float,
    // 2.0 is read as the integer 2 and 2.5 as a float; with float first, int would never be
    // chosen, because the float codec accepts integers too.
    bool read = false;
    (void)(... || (read = ReadAs<T>(v, out)));
    if (read) return {};
    return "expected " + Type().name + ", got " + KindName(v);
  }

 private:
  template <class A>
  static bool ReadAs(const Value& v, std::variant<T...>& out) {
    // Reads into a temporary so that a failed try leaves `out` as it was for the next alternative.
    A alternative{};
    if (!Codec<A>::From(v, alternative).empty()) return false;
    out = std::move(alternative);
    return true;
  }
};

}  // namespace Stage
