/*
 * Answers for name, transform and tag through the owning scene object; only name() copes with
 * having no owner.
 */
#include "stage/core/Component.h"

#include <stdexcept>
#include <typeindex>

#include "stage/core/SceneObject.h"
#include "stage/reflect/TypeRegistry.h"

namespace Stage {

const std::string& Component::name() const { return owner_ ? owner_->name() : Object::name(); }

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::tag() const { return owner_->tag(); }
bool Component::CompareTag(std::string_view tag) const { return owner_->CompareTag(tag); }

const TypeInfo& Component::GetType() const {
  // typeid sees the object's actual class, so an unregistered subclass throws even when its base
  // class is registered.
  if (const TypeInfo* info = TypeRegistry::Instance().Find(std::type_index(typeid(*this)))) return *info;
  throw std::logic_error(std::string("component class is not registered: ") + typeid(*this).name());
}

}  // namespace Stage
