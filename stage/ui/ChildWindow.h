#pragma once
// Draws, and lets pointers hit, only the listed children of its object (in sibling order): a
// scroll list keeps it to the items in view, so a frame costs nothing for the items out of
// view. Disabled, every child is drawn again.
#include <vector>

#include "stage/core/Behaviour.h"
#include "stage/core/SceneObject.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"

namespace Stage {

class ChildWindow : public Behaviour {
 public:
  static constexpr const char* kTypeName = "ChildWindow";
  static void Reflect(TypeBuilder<ChildWindow>& t) { t.Base<Behaviour>(); }

  // Children of this object, in sibling order; others listed are ignored.
  std::vector<Ref<SceneObject>> shown;
};

}  // namespace Stage
