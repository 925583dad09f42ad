/*
 * Keeps the process-wide table of types, looked up by name or by C++ type. Registration has two
 * steps: Add() creates the entry under its name, and Publish() makes it visible to lookup by type
 * and to All(). The name table owns the entries; the type table only points at them.
 */
#include "stage/reflect/TypeRegistry.h"

#include <stdexcept>

namespace Stage {

TypeRegistry& TypeRegistry::Instance() {
  static TypeRegistry registry;
  return registry;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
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

TypeInfo& TypeRegistry::Add(std::type_index type, std::string_view name) {
  auto [it, added] = byName_.try_emplace(std::string(name));
  if (!added) throw std::logic_error("two types are registered as \"" + it->first + "\"");
  it->second = std::make_unique<TypeInfo>();
  it->second->name = it->first;
  it->second->cppType = type;
  // The entry sits behind a unique_ptr, so this reference stays valid as the table grows.
  return *it->second;
}

// emplace keeps an entry that already exists for the type.
void TypeRegistry::Publish(std::type_index type, TypeInfo& info) { byType_.emplace(type, &info); }

}  // namespace Stage
