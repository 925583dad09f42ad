#include "stage/reflect/TypeRegistry.h"

#include <stdexcept>

#include "stage/core/Behaviour.h"
#include "stage/core/RectTransform.h"
#include "stage/core/Transform.h"

namespace Stage {

TypeRegistry& TypeRegistry::Instance() {
  static TypeRegistry registry;
  return registry;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  // The engine's own types are known by name before anything used them.
  std::call_once(builtins_, [] {
    TypeOf<Transform>();
    TypeOf<RectTransform>();
    TypeOf<Behaviour>();
  });
  std::lock_guard lock(mutex_);
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
  std::lock_guard lock(mutex_);
  if (auto it = byType_.find(type); it != byType_.end()) return it->second;
  return nullptr;
}

const TypeInfo* TypeRegistry::FindComponent(std::string_view name) const {
  const TypeInfo* type = Find(name);
  return type && type->kind == TypeKind::Component ? type : nullptr;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
  std::lock_guard lock(mutex_);
  std::vector<const TypeInfo*> all;
  for (const auto& [type, info] : byType_) all.push_back(info);
  return all;
}

TypeInfo& TypeRegistry::Add(std::type_index type, std::string name) {
  if (byName_.contains(name)) throw std::logic_error("two types are registered as \"" + name + "\"");
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->cppType = type;
  TypeInfo& ref = *info;
  byName_.emplace(std::move(name), std::move(info));
  return ref;
}

void TypeRegistry::Publish(std::type_index type, TypeInfo& info) { byType_.emplace(type, &info); }

}  // namespace Stage
