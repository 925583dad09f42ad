#pragma once
// Fades, and stops pointer events for, everything below it at once.
#include "stage/core/Behaviour.h"
#include "stage/reflect/TypeRegistry.h"

namespace Stage {

class SceneObject;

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

  float alpha = 1;                  // multiplies the alpha of every graphic below
  bool interactable = true;         // false: nothing below takes presses, clicks or drags
  bool blocksRaycasts = true;       // false: graphics below are never hit by pointers
  bool ignoreParentGroups = false;  // the groups above stop here
};

// What the enabled canvas groups at and above an object make of it.
struct GroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;

  // Folds in one group below the state's groups.
  void Apply(const CanvasGroup& group) {
    if (group.ignoreParentGroups) *this = {};
    alpha *= group.alpha;
    interactable = interactable && group.interactable;
    blocksRaycasts = blocksRaycasts && group.blocksRaycasts;
  }
};

// The object's groups and those of its parents, up to the first that ignores its parents;
// inactive objects count as they would once active.
[[nodiscard]] GroupState EffectiveGroupState(const SceneObject& object);

}  // namespace Stage
