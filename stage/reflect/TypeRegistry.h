#pragma once
// The one table of types: every user (files, clones, dumps, scripts, data assets) reads a
// type's one entry here. Types with a name of their own (`static constexpr const char*
// kTypeName`) register on first use of TypeOf<T>(), through the registration function of the
// library that defines them, or at start-up through a Registration in their source file, so
// lookups by name find them; the script binding describes the other classes it exposes.
#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "stage/reflect/Codec.h"
#include "stage/reflect/Conversion.h"
#include "stage/reflect/Signature.h"
#include "stage/reflect/TypeInfo.h"

namespace Stage {

class Behaviour;
template <class T>
class TypeBuilder;

template <class T>
concept NamedType = requires {
  T::kTypeName;
};

// A component type names itself and may describe its fields and methods in `static void
// Reflect(TypeBuilder<T>&)`; a type whose base has fields calls `t.Base<Parent>()` first. A
// data struct names itself and has `static void Reflect(StructBuilder<T>&)`.
template <class T>
concept NamedComponent = std::derived_from<T, Component> && NamedType<T>;

class TypeRegistry {
 public:
  static TypeRegistry& Instance();

  [[nodiscard]] const TypeInfo* Find(std::string_view name) const;
  [[nodiscard]] const TypeInfo* Find(std::type_index type) const;
  // The component type of this name; null for other kinds of types.
  [[nodiscard]] const TypeInfo* FindComponent(std::string_view name) const;
  [[nodiscard]] std::vector<const TypeInfo*> All() const;

  template <NamedType T>
  const TypeInfo& Register() {
    return Describe<T>(T::kTypeName);
  }
  // The entry of T, made on first use under `name` (a named type's own name): the script
  // binding adds its members to it.
  template <class T>
  TypeInfo& Describe(std::string_view name);

 private:
  TypeInfo& Add(std::type_index type, std::string_view name);
  void Publish(std::type_index type, TypeInfo& info);

  mutable std::recursive_mutex mutex_;
  std::unordered_map<std::string, std::unique_ptr<TypeInfo>> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
};

template <class T>
const TypeInfo& TypeOf() {
  static const TypeInfo& info = TypeRegistry::Instance().Register<T>();
  return info;
}

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // Inherit the methods and script properties, and unless told otherwise the fields, of a
  // registered base type.
  template <class B>
  requires std::derived_from<T, B> TypeBuilder& Base(bool inheritFields = true) {
    const TypeInfo& base = TypeOf<B>();
    info_.base = &base;
    if (inheritFields) info_.fields.insert(info_.fields.begin(), base.fields.begin(), base.fields.end());
    info_.properties.insert(info_.properties.begin(), base.properties.begin(), base.properties.end());
    info_.methods.insert(base.methods.begin(), base.methods.end());
    info_.typedMethods.insert(base.typedMethods.begin(), base.typedMethods.end());
    info_.routines.insert(base.routines.begin(), base.routines.end());
    return *this;
  }

  template <class F>
  requires HasCodec<F> TypeBuilder& Field(std::string_view name, F T::*member) {
    info_.fields.push_back(
        FieldInfo{.name = std::string(name),
                  .type = &Codec<F>::Type(),
                  .get = [member](const void* self) { return Codec<F>::To(Self(self).*member); },
                  .set = [member](void* self, const Value& v) { return Codec<F>::From(v, Self(self).*member); }});
    if constexpr (std::floating_point<F>)
      info_.fields.back().readFloat = [member](const void* self) { return static_cast<double>(Self(self).*member); };
    else if constexpr (std::integral<F>)
      info_.fields.back().readInteger = [member](const void* self) {
        return static_cast<std::int64_t>(Self(self).*member);
      };
    return *this;
  }

  // A saved field reached through accessors (transform values, flags with side effects).
  template <class C, class G, class S>
  requires std::derived_from<T, C> TypeBuilder& Property(std::string_view name, G (C::*getter)() const,
                                                         void (C::*setter)(S)) {
    info_.fields.push_back(Accessors(name, getter, setter));
    return *this;
  }

  // A value only scripts see: a getter (a member function, or a callable taking const T&)
  // and, unless read-only, a setter (a member function, or a callable taking T& and the value).
  template <class G>
  TypeBuilder& ScriptProperty(std::string_view name, G getter) {
    info_.properties.push_back(Getter(name, getter));
    return *this;
  }
  template <class G, class S>
  TypeBuilder& ScriptProperty(std::string_view name, G getter, S setter) {
    info_.properties.push_back(Accessors(name, getter, setter));
    return *this;
  }

  // A method: a member function of T (or a base), or a callable taking T& (const T&) first.
  // One without parameters or result is also callable by name (delayed calls); the others
  // take their arguments as values converted through the codecs of their parameter types.
  template <class F>
  TypeBuilder& Method(std::string_view name, F f) {
    using Sig = detail::Signature<F>;
    using Params = typename Sig::Params;
    using R = typename Sig::Result;
    constexpr std::size_t kSkip = std::is_member_function_pointer_v<F> ? 0 : 1;
    constexpr std::size_t kCount = std::tuple_size_v<Params> - kSkip;
    if constexpr (kCount == 0 && std::is_void_v<R>) {
      info_.methods.insert_or_assign(std::string(name), [f](Component& c) { std::invoke(f, static_cast<T&>(c)); });
    } else {
      info_.typedMethods.insert_or_assign(std::string(name),
                                          Typed<R, F, Params, kSkip, true>(f, std::make_index_sequence<kCount>{}));
    }
    return *this;
  }

  // A function of the class, called without an object: a plain function or a callable. Its
  // arguments and result convert as a method's do.
  template <class F>
  TypeBuilder& Function(std::string_view name, F f) {
    using Fn = std::conditional_t<std::is_function_v<F>, F*, F>;
    using Params = typename detail::Signature<Fn>::Params;
    using R = typename detail::Signature<Fn>::Result;
    info_.functions.insert_or_assign(
        std::string(name),
        Typed<R, Fn, Params, 0, false>(Fn(f), std::make_index_sequence<std::tuple_size_v<Params>>{}));
    return *this;
  }

  // A frame routine startable by name.
  template <class R>
  TypeBuilder& Routine(std::string_view name, R (T::*method)()) {
    info_.routines.insert_or_assign(std::string(name),
                                    [method](Component& c) { return (static_cast<T&>(c).*method)(); });
    return *this;
  }

 private:
  static T& Self(void* self) { return static_cast<T&>(*static_cast<Component*>(self)); }
  static const T& Self(const void* self) { return static_cast<const T&>(*static_cast<const Component*>(self)); }

  template <class G>
  static FieldInfo Getter(std::string_view name, G getter) {
    using R = std::invoke_result_t<const G&, const T&>;
    using Out = detail::Conversion<R>;
    FieldInfo info{.name = std::string(name), .type = &Out::Type(), .get = [getter](const void* self) {
                     return Out::To(std::invoke(getter, Self(self)));
                   }};
    // Plain numbers skip the Value on hot paths (script reads).
    using Plain = std::remove_cvref_t<R>;
    if constexpr (std::floating_point<Plain>)
      info.readFloat = [getter](const void* self) { return static_cast<double>(std::invoke(getter, Self(self))); };
    else if constexpr (std::integral<Plain>)
      info.readInteger = [getter](const void* self) {
        return static_cast<std::int64_t>(std::invoke(getter, Self(self)));
      };
    return info;
  }

  template <class G, class S>
  static FieldInfo Accessors(std::string_view name, G getter, S setter) {
    FieldInfo info = Getter(name, getter);
    using Params = typename detail::Signature<S>::Params;
    using In = detail::Conversion<std::tuple_element_t<std::tuple_size_v<Params> - 1, Params>>;
    info.set = [setter](void* self, const Value& v) {
      typename In::Stored value{};
      auto error = In::From(v, value);
      if (error.empty()) std::invoke(setter, Self(self), In::Use(value));
      return error;
    };
    return info;
  }

  // A method's (`kBound`: `self` comes first) or a class function's call through values.
  template <class R, class F, class Params, std::size_t Skip, bool kBound, std::size_t... I>
  static MethodInfo Typed(F f, std::index_sequence<I...>) {
    using Out = detail::Conversion<R>;
    MethodInfo info{
        .params = {ParamInfo{.type = &detail::Conversion<std::tuple_element_t<Skip + I, Params>>::Type(),
                             .optional = detail::Conversion<std::tuple_element_t<Skip + I, Params>>::kOptional}...}};
    if constexpr (!std::is_void_v<R>) info.result = &Out::Type();
    info.call = [f](void* self, std::span<const Value> args, Value& result) -> std::string {
      static const Value kMissing;
      (void)args;
      (void)self;
      std::tuple<typename detail::Conversion<std::tuple_element_t<Skip + I, Params>>::Stored...> stored{};
      std::string error;
      // Left to right, stopping at the first argument that does not convert.
      (void)(... && (error = detail::Conversion<std::tuple_element_t<Skip + I, Params>>::From(
                         I < args.size() ? args[I] : kMissing, std::get<I>(stored)),
                     error.empty() || (error = "argument " + std::to_string(I + 1) + ": " + error, false)));
      if (!error.empty()) return error;
      const auto invoke = [&]() -> R {
        if constexpr (kBound)
          return std::invoke(f, Self(self),
                             detail::Conversion<std::tuple_element_t<Skip + I, Params>>::Use(std::get<I>(stored))...);
        else
          return std::invoke(f,
                             detail::Conversion<std::tuple_element_t<Skip + I, Params>>::Use(std::get<I>(stored))...);
      };
      try {
        if constexpr (std::is_void_v<R>) {
          invoke();
          result = Value{};
        } else {
          result = Out::To(invoke());
        }
      } catch (const CallError& e) {
        return e.what();
      }
      return {};
    };
    return info;
  }

  TypeInfo& info_;
};

namespace detail {
// The per-frame calls a type overrides: &T::Update names the base's function unless T (or a
// class between) declares its own.
template <class T, class Base>
unsigned OverriddenHooks() {
  unsigned hooks = 0;
  if constexpr (requires { &T::Update; })
    if (!std::is_same_v<decltype(&T::Update), void (Base::*)()>) hooks |= kHookUpdate;
  if constexpr (requires { &T::LateUpdate; })
    if (!std::is_same_v<decltype(&T::LateUpdate), void (Base::*)()>) hooks |= kHookLateUpdate;
  if constexpr (requires { &T::FixedUpdate; })
    if (!std::is_same_v<decltype(&T::FixedUpdate), void (Base::*)()>) hooks |= kHookFixedUpdate;
  return hooks;
}
}  // namespace detail

template <class T>
TypeInfo& TypeRegistry::Describe(std::string_view name) {
  std::lock_guard lock(mutex_);
  if (auto known = byType_.find(std::type_index(typeid(T))); known != byType_.end()) return *known->second;
  if constexpr (NamedType<T>)
    if (name != T::kTypeName)
      throw std::logic_error("\"" + std::string(T::kTypeName) + "\" is described as \"" + std::string(name) + "\"");
  TypeInfo& info = Add(std::type_index(typeid(T)), name);
  if constexpr (std::derived_from<T, Object>) {
    info.kind = TypeKind::Object;
    info.isInstance = [](const Object& o) {
      if constexpr (std::is_same_v<T, Object>)
        return true;
      else
        return dynamic_cast<const T*>(&o) != nullptr;
    };
    info.fromObject = [](Object* o) -> void* { return static_cast<T*>(o); };
  }
  if constexpr (std::derived_from<T, Component>) {
    info.kind = TypeKind::Component;
    // Only types that name themselves are made from files and by scripts.
    if constexpr (NamedType<T> && !std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    info.hooks = detail::OverriddenHooks<T, Behaviour>();
    if constexpr (requires(TypeBuilder<T> & b) { T::Reflect(b); }) {
      TypeBuilder<T> builder(info);
      T::Reflect(builder);
    }
  } else if constexpr (ReflectedStruct<T> && std::is_default_constructible_v<T>) {
    info.kind = TypeKind::Record;
    info.recordType = &Codec<T>::Type();
    info.makeRecord = [](const Value& value, std::string& error) -> std::shared_ptr<void> {
      auto record = std::make_shared<T>();
      error = Codec<T>::From(value, *record);
      if (!error.empty()) return nullptr;
      return record;
    };
    info.recordValue = [](const void* record) { return Codec<T>::To(*static_cast<const T*>(record)); };
  } else if constexpr (!std::derived_from<T, Object>) {
    info.kind = TypeKind::Plain;
  }
  Publish(std::type_index(typeid(T)), info);
  return info;
}

// Registers T when the program starts, so that files may name it before any code uses it.
// One in the type's own source file, named after it (files of a target may compile as one unit):
// `const Stage::Registration<AtlasData> kAtlasDataRegistration;`.
template <NamedType T>
struct Registration {
  Registration() { (void)TypeOf<T>(); }
};

template <class T>
class StructBuilder {
 public:
  explicit StructBuilder(StructInfo& info) : info_(info) {}
  template <class F>
  requires HasCodec<F> StructBuilder& Field(std::string_view name, F T::*member) {
    info_.fields.push_back(FieldInfo{
        .name = std::string(name),
        .type = &Codec<F>::Type(),
        .get = [member](const void* self) { return Codec<F>::To(static_cast<const T*>(self)->*member); },
        .set = [member](void* self, const Value& v) { return Codec<F>::From(v, static_cast<T*>(self)->*member); }});
    return *this;
  }

 private:
  StructInfo& info_;
};

template <ReflectedStruct T>
struct Codec<T> {
  static const StructInfo& Info() {
    static const StructInfo info = [] {
      StructInfo built;
      StructBuilder<T> builder(built);
      T::Reflect(builder);
      return built;
    }();
    return info;
  }
  static const ValueType& Type() {
    static const ValueType type{.kind = ValueKind::Struct, .name = "struct", .structInfo = &Info()};
    return type;
  }
  static Value To(const T& v) {
    ValueMap map;
    for (const auto& f : Info().fields) map.emplace_back(f.name, f.get(&v));
    return map;
  }
  // Members left out keep their defaults; an unknown member is an error.
  static std::string From(const Value& v, T& out) {
    const auto* map = v.Get<ValueMap>();
    if (!map) return detail::Expected("an object", v);
    T result = out;
    for (const auto& [key, member] : *map) {
      const FieldInfo* f = Info().FindField(key);
      if (!f) return "unknown field \"" + key + "\"";
      if (auto error = f->set(&result, member); !error.empty()) return key + ": " + error;
    }
    out = std::move(result);
    return {};
  }
};

template <class T>
requires std::derived_from<T, Object>
const ValueType& Codec<Ref<T>>::Type() {
  static const ValueType type = [] {
    ValueType t{.kind = ValueKind::ObjectRef, .name = "object reference", .accepts = [](const Object& o) {
                  return dynamic_cast<const T*>(&o) != nullptr;
                }};
    if constexpr (NamedComponent<T>) {
      t.componentType = &TypeOf<T>;
      t.name = T::kTypeName;
    } else if constexpr (std::is_same_v<T, SceneObject>) {
      t.name = "SceneObject";
    }
    return t;
  }();
  return type;
}

}  // namespace Stage
