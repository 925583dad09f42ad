#include "stage/ui/ComponentRoles.h"

#include <algorithm>

#include "stage/ui/CanvasGroup.h"
#include "stage/ui/Graphic.h"

namespace Stage {

const ComponentRoles::Role& ComponentRoles::Of(const Component& component) {
  const std::type_info* type = &typeid(component);
  const auto it = std::find_if(roles_.begin(), roles_.end(), [type](const Role& r) { return r.type == type; });
  if (it != roles_.end()) return *it;
  return roles_.push_back({.type = type,
                           .graphic = dynamic_cast<const Graphic*>(&component) != nullptr,
                           .canvasGroup = dynamic_cast<const CanvasGroup*>(&component) != nullptr}),
         roles_.back();
}

// Both derive from Component along one non-virtual line, so once the class is known the
// static cast lands where dynamic_cast would.
Graphic* ComponentRoles::AsGraphic(Component& component) {
  return Of(component).graphic ? static_cast<Graphic*>(&component) : nullptr;
}

const CanvasGroup* ComponentRoles::AsCanvasGroup(const Component& component) {
  return Of(component).canvasGroup ? static_cast<const CanvasGroup*>(&component) : nullptr;
}

}  // namespace Stage
