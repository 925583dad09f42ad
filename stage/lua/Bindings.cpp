#include "stage/lua/Binding.h"

namespace Stage::Lua {

Bindings::Bindings() = default;

Bindings& Bindings::Instance() {
  static Bindings bindings;
  return bindings;
}

ClassBinding& Bindings::Get(std::type_index type, std::string_view name, bool engine) {
  std::lock_guard lock(mutex_);
  if (auto it = byType_.find(type); it != byType_.end()) return *it->second;
  auto binding = std::make_unique<ClassBinding>();
  binding->name = name;
  binding->type = type;
  binding->engine = engine;
  ClassBinding& ref = *binding;
  classes_.push_back(std::move(binding));
  byType_.emplace(type, &ref);
  byName_.emplace(std::string(name), &ref);
  return ref;
}

const ClassBinding* Bindings::Find(std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const ClassBinding* Bindings::Find(std::type_index type) const {
  std::lock_guard lock(mutex_);
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<const ClassBinding*> Bindings::All() const {
  std::lock_guard lock(mutex_);
  std::vector<const ClassBinding*> all;
  for (const auto& c : classes_) all.push_back(c.get());
  return all;
}

}  // namespace Stage::Lua
