#pragma once
// Fades, and stops pointer events for, everything below it at once.
#include "stage/core/Behaviour.h"
#include "stage/reflect/TypeRegistry.h"

namespace Stage {

class CanvasGroup : public Behaviour {
 public:
  static constexpr const char* kTypeName = "CanvasGroup";
  static void Reflect(TypeBuilder<CanvasGroup>& t) {
    t.Base<Behaviour>()
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
  }

  float alpha = 1;             // multiplies the alpha of every graphic below
  bool interactable = true;    // whether controls below take input
  bool blocksRaycasts = true;  // false: graphics below are never hit by pointers
  bool ignoreParentGroups = false;
};

}  // namespace Stage
