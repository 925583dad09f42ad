#include "stage/ui/CanvasGroup.h"

#include <vector>

#include "stage/core/SceneObject.h"

namespace Stage {

GroupState EffectiveGroupState(const SceneObject& object) {
  // Groups apply from the top down, so they are gathered going up and folded in reverse;
  // the walk ends at a group that ignores its parents.
  std::vector<const CanvasGroup*> groups;
  for (const SceneObject* o = &object; o; o = o->parent()) {
    bool stop = false;
    for (const auto& component : o->components()) {
      const auto* group = dynamic_cast<const CanvasGroup*>(component.get());
      if (!group || !group->IsAlive() || !group->enabled()) continue;
      groups.push_back(group);
      stop = stop || group->ignoreParentGroups;
    }
    if (stop) break;
  }
  GroupState state;
  for (auto it = groups.rbegin(); it != groups.rend(); ++it) state.Apply(**it);
  return state;
}

}  // namespace Stage
