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

// Frame lists and the binding ask often; the registry's lookup hashes the class name under a
// lock. The class is checked each time (it differs while a base constructor runs).
const TypeInfo& Component::GetType() const {
  const std::type_info& id = typeid(*this);
  if (type_ && *typeId_ == id) return *type_;
  if (const TypeInfo* info = TypeRegistry::Instance().Find(std::type_index(id))) {
    typeId_ = &id;
    type_ = info;
    return *info;
  }
  throw std::logic_error(std::string("component class is not registered: ") + typeid(*this).name());
}

}  // namespace Stage
