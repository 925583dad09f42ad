/*
 * Caches per concrete class which interface roles its components play, so the casts run only on
 * the first component of each class.
 */
#include "stage/ui/ComponentRoles.h"

#include <algorithm>
#include <functional>

#include "stage/ui/CanvasGroup.h"
#include "stage/ui/ChildWindow.h"
#include "stage/ui/DrawItemEffect.h"
#include "stage/ui/Graphic.h"
#include "stage/ui/MeshModifier.h"
#include "stage/ui/RectMask2D.h"

namespace Stage {

ComponentRoles::Role ComponentRoles::Of(const Component& component) {
  const std::type_info* type = &typeid(component);
  const auto before = [](const Entry& e, const std::type_info* t) { return std::less<>{}(e.type, t); };
  // Entries are ordered by type_info address; std::less gives unrelated pointers a total order,
  // which the built-in comparison does not promise.
  const auto it = std::lower_bound(entries_.begin(), entries_.end(), type, before);
  if (it != entries_.end() && it->type == type) return it->role;
  // Roles are not exclusive, so each is tested. DrawItemEffect does not derive from Component, so
  // only a dynamic_cast can find it beside the component's own line of bases.
  const Role role{.graphic = dynamic_cast<const Graphic*>(&component) != nullptr,
                  .canvasGroup = dynamic_cast<const CanvasGroup*>(&component) != nullptr,
                  .childWindow = dynamic_cast<const ChildWindow*>(&component) != nullptr,
                  .rectMask = dynamic_cast<const RectMask2D*>(&component) != nullptr,
                  .meshModifier = dynamic_cast<const MeshModifier*>(&component) != nullptr,
                  .drawEffect = dynamic_cast<const DrawItemEffect*>(&component) != nullptr};
  // The lower bound is where the new class belongs, so inserting there keeps the order the next
  // search relies on.
  entries_.insert(it, {type, role});
  return role;
}

// All derive from Component along one non-virtual line, so once the class is known the
// static cast lands where dynamic_cast would.
Graphic& ComponentRoles::ToGraphic(Component& component) { return static_cast<Graphic&>(component); }

const CanvasGroup& ComponentRoles::ToCanvasGroup(const Component& component) {
  return static_cast<const CanvasGroup&>(component);
}

const RectMask2D& ComponentRoles::ToRectMask(const Component& component) {
  return static_cast<const RectMask2D&>(component);
}

const ChildWindow& ComponentRoles::ToChildWindow(const Component& component) {
  return static_cast<const ChildWindow&>(component);
}

}  // namespace Stage
