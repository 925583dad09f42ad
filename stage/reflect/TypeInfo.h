#pragma once
// A registered component type: name, factory, fields, and methods callable by name.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "stage/reflect/FieldInfo.h"

namespace Stage {

class Component;
class Routine;

// Which per-frame calls a behaviour type overrides; only those are made.
enum FrameHooks : unsigned {
  kHookUpdate = 1u << 0,
  kHookLateUpdate = 1u << 1,
  kHookFixedUpdate = 1u << 2,
};

class TypeInfo {
 public:
  using Method = std::function<void(Component&)>;
  using RoutineMethod = std::function<Routine(Component&)>;

  std::string name;
  const TypeInfo* base = nullptr;
  std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
  std::function<bool(const Component&)> isInstance;
  std::vector<FieldInfo> fields;  // inherited first, in declaration order
  std::map<std::string, Method, std::less<>> methods;
  std::map<std::string, RoutineMethod, std::less<>> routines;
  unsigned hooks = 0;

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
