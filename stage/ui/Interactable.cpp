/*
 * Climbs the parent chain, testing each object's live, enabled canvas groups for a refusal.
 */
#include "stage/ui/Interactable.h"

#include "stage/core/SceneObject.h"
#include "stage/ui/CanvasGroup.h"

namespace Stage {

bool IsInteractable(const SceneObject& object) {
  for (const SceneObject* o = &object; o; o = o->parent()) {
    bool ignoresParents = false;
    for (const auto& component : o->components()) {
      const auto* group = dynamic_cast<const CanvasGroup*>(component.get());
      if (!group || !group->IsAlive() || !group->enabled()) continue;
      if (!group->interactable) return false;
      ignoresParents = ignoresParents || group->ignoreParentGroups;
    }
    // Tested after the component loop, so another group on this same object can still refuse,
    // whatever the component order.
    if (ignoresParents) return true;
  }
  return true;
}

}  // namespace Stage
