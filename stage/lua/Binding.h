#pragma once
// What the binding adds to a class beyond its reflected fields: methods, properties, events
// and class functions, each a typed C++ function bound once. Arguments and results convert
// through Stack (and so through Codec and Value); no per-class glue is written by hand.
//
//   Lua::Bind<SceneObject>("SceneObject")
//       .Property("name", &Object::name, &Object::setName)
//       .Method("SetActive", &SceneObject::SetActive)
//       .Function("Find", [](std::string_view name) { return SceneObject::Find(name); });
//
// Every class is one entry of the type registry: binding a class adds these members to its
// entry (a component's reflected fields and methods need no binding at all), and names a
// class that has no name of its own. Bind before the first state that uses the class is made.
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "stage/core/Event.h"
#include "stage/lua/Function.h"
#include "stage/lua/Invoke.h"
#include "stage/lua/ScriptTypes.h"
#include "stage/lua/Stack.h"
#include "stage/lua/Table.h"
#include "stage/reflect/TypeRegistry.h"

namespace Stage::Lua {

// `self` is the object as the C++ type of the class that declared the member.
using MethodThunk = std::function<int(lua_State* L, void* self)>;  // arguments from 2
using FunctionThunk = std::function<int(lua_State* L)>;            // arguments from 1

struct PropertyBinding {
  std::function<void(lua_State* L, void* self)> get;             // pushes one value
  std::function<void(lua_State* L, void* self, int index)> set;  // empty: read-only
};

struct StaticPropertyBinding {
  std::function<void(lua_State* L)> get;
  std::function<void(lua_State* L, int index)> set;
};

struct EventBinding {
  std::function<const void*(void* self)> address;  // identifies the event for removal
  std::function<std::uint64_t(lua_State* L, void* self, int function)> add;
  std::function<void(void* self, std::uint64_t token)> remove;
};

// The members of a class that only scripts see, kept in its registry entry.
struct ClassBinding {
  void* (*toBase)(void*) = nullptr;  // plain classes: this type to its base
  std::map<std::string, MethodThunk, std::less<>> methods;
  std::map<std::string, FunctionThunk, std::less<>> functions;
  std::map<std::string, PropertyBinding, std::less<>> properties;
  std::map<std::string, StaticPropertyBinding, std::less<>> staticProperties;
  std::map<std::string, EventBinding, std::less<>> events;
  // What the members take and give, for the script writers' annotations: methods, functions,
  // properties (their result is the value) and class values, by name.
  std::map<std::string, MemberDoc, std::less<>> methodDocs;
  std::map<std::string, MemberDoc, std::less<>> functionDocs;
  std::map<std::string, MemberDoc, std::less<>> propertyDocs;
  std::map<std::string, MemberDoc, std::less<>> staticDocs;
};

// The script members of `type`, made on first use.
ClassBinding& ScriptMembersOf(TypeInfo& type);

// The engine's own classes that describe nothing for files: Object, SceneObject, Component,
// Behaviour, Time, the animator. Registered once, before any state is made.
void BindEngineClasses();

template <class T>
class ClassBuilder {
 public:
  ClassBuilder(TypeInfo& type, ClassBinding& binding) : type_(type), binding_(binding) {}

  // B is registered already: a named type, or a class bound before this one.
  template <class B>
  requires std::derived_from<T, B> ClassBuilder& Base() {
    const TypeInfo* base = nullptr;
    if constexpr (NamedType<B>)
      base = &TypeOf<B>();
    else
      base = TypeRegistry::Instance().Find(std::type_index(typeid(B)));
    if (!base) throw std::logic_error("bind the base of \"" + type_.name + "\" before it");
    type_.base = base;
    binding_.toBase = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
    return *this;
  }

  // A member function of T (or a base), or a callable taking T& first.
  template <class F>
  ClassBuilder& Method(std::string name, F f) {
    using Sig = detail::Signature<F>;
    using R = typename Sig::Result;
    if constexpr (std::is_member_function_pointer_v<F>) {
      binding_.methodDocs[name] = DocOf<typename Sig::Params, R, 0>();
      binding_.methods[std::move(name)] = [f](lua_State* L, void* self) mutable {
        return detail::Caller<F, typename Sig::Params, 0>::template Run<R>(L, 2, f, static_cast<T*>(self));
      };
    } else {
      binding_.methodDocs[name] = DocOf<typename Sig::Params, R, 1>();
      binding_.methods[std::move(name)] = [f](lua_State* L, void* self) mutable {
        return detail::Caller<F, typename Sig::Params, 1>::template Run<R>(L, 2, f, *static_cast<T*>(self));
      };
    }
    return *this;
  }

  // A function of the class table (Class.Name(...)): plain function or callable.
  template <class F>
  ClassBuilder& Function(std::string name, F f) {
    using Sig = detail::Signature<std::conditional_t<std::is_function_v<F>, F*, F>>;
    using Fn = std::conditional_t<std::is_function_v<F>, F*, F>;
    Fn fn = f;
    binding_.functionDocs[name] = DocOf<typename Sig::Params, typename Sig::Result, 0>();
    binding_.functions[std::move(name)] = [fn](lua_State* L) mutable {
      return detail::Caller<Fn, typename Sig::Params, 0>::template Run<typename Sig::Result>(L, 1, fn);
    };
    return *this;
  }

  // Functions that work on the stack themselves (arguments from 1 or, for methods, from 2;
  // they return their result count and throw ArgError rather than raise Lua errors).
  ClassBuilder& RawFunction(std::string name, FunctionThunk f) {
    binding_.functionDocs[name] = MemberDoc{.known = false};
    binding_.functions[std::move(name)] = std::move(f);
    return *this;
  }
  // The same, with the forms it takes written as function types for the stubs:
  // RawFunction<Vector3(Component*), Vector2(Component*, Component*, int)>("F", f).
  template <class... Forms>
  requires(sizeof...(Forms) > 0) ClassBuilder& RawFunction(std::string name, FunctionThunk f) {
    binding_.functionDocs[name] = MemberDoc{.known = false, .forms = {FormDoc<Forms>::Make()...}};
    binding_.functions[std::move(name)] = std::move(f);
    return *this;
  }
  ClassBuilder& RawMethod(std::string name, std::function<int(lua_State*, T&)> f) {
    binding_.methodDocs[name] = MemberDoc{.known = false};
    binding_.methods[std::move(name)] = [f = std::move(f)](lua_State* L, void* self) {
      return f(L, *static_cast<T*>(self));
    };
    return *this;
  }

  // Plain classes made by scripts: Class.New(...) and Class(...).
  template <class... A>
  ClassBuilder& Constructor() {
    return Function("New", [](A... args) { return std::make_shared<T>(std::move(args)...); });
  }

  // A data member (read and written), or a getter with an optional setter: member
  // functions or callables taking T& (const T&) first.
  template <class G>
  ClassBuilder& Property(std::string name, G getter) {
    PropertyBinding p;
    binding_.propertyDocs[name] = MemberDoc{.result = &ScriptType<std::invoke_result_t<G&, T&>>::Name};
    p.get = [getter](lua_State* L, void* self) { Push(L, std::invoke(getter, *static_cast<T*>(self))); };
    if constexpr (std::is_member_object_pointer_v<G>) {
      p.set = [getter](lua_State* L, void* self, int index) {
        using F = std::remove_cvref_t<decltype(std::declval<T&>().*getter)>;
        static_cast<T*>(self)->*getter = Stack<F>::Read(L, index);
      };
    }
    binding_.properties[std::move(name)] = std::move(p);
    return *this;
  }
  template <class G, class S>
  ClassBuilder& Property(std::string name, G getter, S setter) {
    Property(name, getter);
    return Setter(std::move(name), setter);
  }

  // A property whose getter pushes its one value itself (a value of more than one shape),
  // with an optional typed setter.
  ClassBuilder& RawProperty(std::string name, std::function<void(lua_State*, T&)> getter) {
    binding_.propertyDocs[name] = MemberDoc{.known = false};
    binding_.properties[std::move(name)].get = [getter = std::move(getter)](lua_State* L, void* self) {
      getter(L, *static_cast<T*>(self));
    };
    return *this;
  }
  template <class S>
  ClassBuilder& RawProperty(std::string name, std::function<void(lua_State*, T&)> getter, S setter) {
    RawProperty(name, std::move(getter));
    return Setter(std::move(name), setter);
  }

  // A value of the class table (Time.deltaTime), read and optionally written.
  template <class G>
  ClassBuilder& StaticProperty(std::string name, G getter) {
    binding_.staticDocs[name] = MemberDoc{.result = &ScriptType<std::invoke_result_t<G&>>::Name};
    binding_.staticProperties[std::move(name)].get = [getter](lua_State* L) { Push(L, getter()); };
    return *this;
  }
  template <class G, class S>
  ClassBuilder& StaticProperty(std::string name, G getter, S setter) {
    StaticProperty(name, getter);
    using Params = typename detail::Signature<std::conditional_t<std::is_function_v<S>, S*, S>>::Params;
    using V = std::remove_cvref_t<std::tuple_element_t<0, Params>>;
    binding_.staticProperties[name].set = [setter](lua_State* L, int index) { setter(Stack<V>::Read(L, index)); };
    return *this;
  }

  // An event member: scripts subscribe with obj.name:Add(fn) and leave with Remove.
  template <class C, class... A>
  requires std::derived_from<T, C> ClassBuilder& Event(std::string name, Stage::Event<A...> C::*member) {
    EventBinding e;
    e.address = [member](void* self) -> const void* { return &(static_cast<T*>(self)->*member); };
    e.add = [member](lua_State* L, void* self, int index) {
      auto f = Stack<Lua::Function<void(A...)>>::Read(L, index);
      if (!f) throw ArgError("function expected, got nil");
      return (static_cast<T*>(self)->*member).Add([f](A... args) { (void)f(args...); });
    };
    e.remove = [member](void* self, std::uint64_t token) { (static_cast<T*>(self)->*member).Remove(token); };
    binding_.events[std::move(name)] = std::move(e);
    return *this;
  }

 private:
  template <class S>
  ClassBuilder& Setter(std::string name, S setter) {
    using Params = typename detail::Signature<S>::Params;
    using V = std::tuple_element_t<std::tuple_size_v<Params> - 1, Params>;
    binding_.properties[std::move(name)].set = [setter](lua_State* L, void* self, int index) {
      typename detail::Arg<V>::Stored value = detail::Arg<V>::Read(L, index);
      std::invoke(setter, *static_cast<T*>(self), detail::Arg<V>::Use(value));
    };
    return *this;
  }

  TypeInfo& type_;
  ClassBinding& binding_;
};

template <class T>
ClassBuilder<T> Bind(std::string_view name) {
  TypeInfo& type = TypeRegistry::Instance().Describe<T>(name);
  return ClassBuilder<T>(type, ScriptMembersOf(type));
}

template <NamedType T>
ClassBuilder<T> Bind() {
  return Bind<T>(T::kTypeName);
}

}  // namespace Stage::Lua
