#pragma once
// What each component class is to the draw collection, found once per class. The collection
// visits every component of every canvas each frame, and a failed dynamic_cast walks the
// class tree comparing type names.
#include <typeinfo>
#include <vector>

namespace Stage {

class CanvasGroup;
class ChildWindow;
class Component;
class Graphic;
class RectMask2D;

class ComponentRoles {
 public:
  struct Role {
    bool graphic = false;
    bool canvasGroup = false;
    bool childWindow = false;
    bool rectMask = false;
    bool meshModifier = false;
    bool drawEffect = false;
  };
  [[nodiscard]] Role Of(const Component& component);

  // For a component whose role says it is one.
  [[nodiscard]] static Graphic& ToGraphic(Component& component);
  [[nodiscard]] static const CanvasGroup& ToCanvasGroup(const Component& component);
  [[nodiscard]] static const ChildWindow& ToChildWindow(const Component& component);
  [[nodiscard]] static const RectMask2D& ToRectMask(const Component& component);

 private:
  struct Entry {
    const std::type_info* type;
    Role role;
  };
  std::vector<Entry> entries_;  // a handful of classes, kept sorted by class
};

}  // namespace Stage
