#pragma once
// A registered type: its name, C++ identity and base, and what each user of the table needs
// of it. Components bring a factory, fields, methods and routines (files, clones, dumps,
// scripts, delayed calls) and the properties only scripts see; data structs the records of
// data assets; the script binding adds what the other classes show scripts.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "stage/reflect/FieldInfo.h"
#include "stage/reflect/MethodInfo.h"

namespace Stage {

class Component;
class Object;
class Routine;
struct ValueType;
namespace Lua {
struct ClassBinding;
}

// Which per-frame calls a behaviour type overrides; only those are made.
enum FrameHooks : unsigned {
  kHookUpdate = 1u << 0,
  kHookLateUpdate = 1u << 1,
  kHookFixedUpdate = 1u << 2,
};

enum class TypeKind {
  Component,  // parts of scene objects: made, loaded, cloned and dumped by their fields
  Object,     // other engine objects (scene objects, assets), held by scripts as handles
  Plain,      // plain C++ classes scripts hold (load requests)
  Record,     // plain structs with fields: data assets
};

class TypeInfo {
 public:
  using Method = std::function<void(Component&)>;
  using RoutineMethod = std::function<Routine(Component&)>;

  std::string name;
  std::type_index cppType = typeid(void);
  TypeKind kind = TypeKind::Component;
  const TypeInfo* base = nullptr;
  std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
  // Engine types: whether an object is one, and the object as this C++ type.
  bool (*isInstance)(const Object&) = nullptr;
  void* (*fromObject)(Object*) = nullptr;
  std::vector<FieldInfo> fields;  // inherited first, in declaration order
  // Values reached through accessors that only scripts see (world position, child count):
  // never saved, cloned or dumped. One may show a saved field of the same name differently;
  // scripts see the property. An empty `set` makes it read-only.
  std::vector<FieldInfo> properties;
  std::map<std::string, Method, std::less<>> methods;           // no parameters, no result
  std::map<std::string, MethodInfo, std::less<>> typedMethods;  // the other methods
  // Functions of the class itself (Animator.StringToHash): called without an object.
  std::map<std::string, MethodInfo, std::less<>> functions;
  std::map<std::string, RoutineMethod, std::less<>> routines;
  unsigned hooks = 0;
  // Records: the struct's value type, a new record made from a value (null with `error`
  // set when the value does not fit), and a record as a value.
  const ValueType* recordType = nullptr;
  std::function<std::shared_ptr<void>(const Value& value, std::string& error)> makeRecord;
  std::function<Value(const void* record)> recordValue;
  // What scripts see beyond the fields and methods, added by the script binding.
  std::shared_ptr<Lua::ClassBinding> script;

  [[nodiscard]] bool IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
      if (t == &other) return true;
    return false;
  }
  [[nodiscard]] const FieldInfo* FindField(std::string_view fieldName) const {
    for (const auto& f : fields)
      if (f.name == fieldName) return &f;
    return nullptr;
  }
  [[nodiscard]] const FieldInfo* FindProperty(std::string_view propertyName) const {
    for (const auto& p : properties)
      if (p.name == propertyName) return &p;
    return nullptr;
  }
  [[nodiscard]] const MethodInfo* FindTypedMethod(std::string_view methodName) const {
    auto it = typedMethods.find(methodName);
    return it == typedMethods.end() ? nullptr : &it->second;
  }
  [[nodiscard]] const MethodInfo* FindFunction(std::string_view functionName) const {
    auto it = functions.find(functionName);
    return it == functions.end() ? nullptr : &it->second;
  }
  [[nodiscard]] const Method* FindMethod(std::string_view methodName) const {
    auto it = methods.find(methodName);
    return it == methods.end() ? nullptr : &it->second;
  }
  [[nodiscard]] const RoutineMethod* FindRoutine(std::string_view routineName) const {
    auto it = routines.find(routineName);
    return it == routines.end() ? nullptr : &it->second;
  }
};

}  // namespace Stage
