#pragma once
// What each component class is to the draw collection, found once per class. The collection
// visits every component of every canvas each frame, and a failed dynamic_cast walks the
// class tree comparing type names.
#include <typeinfo>
#include <vector>

namespace Stage {

class CanvasGroup;
class Component;
class Graphic;

class ComponentRoles {
 public:
  [[nodiscard]] Graphic* AsGraphic(Component& component);
  [[nodiscard]] const CanvasGroup* AsCanvasGroup(const Component& component);

 private:
  struct Role {
    const std::type_info* type;
    bool graphic;
    bool canvasGroup;
  };
  const Role& Of(const Component& component);

  std::vector<Role> roles_;  // a handful of classes: a linear search beats hashing
};

}  // namespace Stage
