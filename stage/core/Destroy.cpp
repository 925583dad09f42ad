/*
 * Ends objects and components, either at once through Now or later through a queue that Flush
 * empties. Now picks a path by type: a scene object has its whole tree disabled, torn down, marked
 * dead and detached, while a component is ended and taken out of its owner's list. The flags set
 * on the way in make repeated or nested requests return early, because the callbacks run here may
 * ask for more destruction.
 */
#include "stage/core/Destroy.h"

#include <algorithm>

#include "stage/core/Behaviour.h"
#include "stage/core/Invoker.h"
#include "stage/core/LoopState.h"
#include "stage/core/SceneManager.h"
#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"

namespace Stage {

void Destroy(Object& object) {
  if (LoopState* app = LoopState::TryCurrent())
    app->destroyer().Queue(object);
  else
    Destroyer::Now(object);
}

void DestroyImmediate(Object& object) { Destroyer::Now(object); }

void KeepAlive(SceneObject& object) { LoopState::Current().scenes().KeepAlive(object); }

void Destroyer::Queue(Object& object) {
  if (!object.IsAlive() || object.IsDestroyRequested()) return;
  // Marked before queueing, so a second request for the same object is dropped above.
  object.MarkDestroyRequested();
  queue_.emplace_back(object);
}

void Destroyer::Flush() {
  while (!queue_.empty()) {
    // The batch is moved out first because callbacks may call Queue and grow queue_ during the
    // loop; the outer loop then takes what they added.
    auto batch = std::move(queue_);
    queue_.clear();
    for (auto& ref : batch)
      if (Object* o = ref.get()) Now(*o);
  }
}

void Destroyer::Now(Object& object) {
  if (!object.IsAlive() || object.tearingDown_) return;
  object.tearingDown_ = true;
  if (auto* so = dynamic_cast<SceneObject*>(&object))
    DestroySceneObject(*so);
  else if (auto* c = dynamic_cast<Component*>(&object))
    DestroyComponent(*c);
  else
    object.MarkDead();
}

void Destroyer::MarkTearingDown(SceneObject& o) {
  o.tearingDown_ = true;
  for (const auto& child : o.children()) MarkTearingDown(*child);
}

void Destroyer::DestroySceneObject(SceneObject& object) {
  Ref<SceneObject> alive(object);
  object.MarkDestroyRequested();
  // With every object below marked, a callback that destroys a child immediately returns from Now
  // without altering the tree being walked.
  MarkTearingDown(object);
  object.RefreshActive();  // OnDisable down the tree
  // Callbacks may have ended the object, so the Ref is tested before it is touched again.
  if (!alive) return;
  TearDown(object);
  if (!alive) return;
  MarkTreeDead(object);
  if (object.parent() || object.scene()) {
    auto owned = object.Detach();  // freed here
  }
}

void Destroyer::TearDown(SceneObject& object) {
  // Indexed, with the size read afresh, as OnDestroy may run code that grows the vector and would
  // leave an iterator dangling.
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    if (auto* b = dynamic_cast<Behaviour*>(object.components_[i].get())) EndBehaviour(*b);
  }
  for (std::size_t i = 0; i < object.children_.size(); ++i) TearDown(*object.children_[i]);
}

void Destroyer::EndBehaviour(Behaviour& behaviour) {
  behaviour.CancelInvoke();
  if (behaviour.awakened_) {
    // Cleared before the call, so a nested request cannot run OnDestroy twice.
    behaviour.awakened_ = false;
    behaviour.OnDestroy();
  }
}

void Destroyer::MarkTreeDead(SceneObject& object) {
  for (auto& child : object.children_) MarkTreeDead(*child);
  for (auto& c : object.components_) c->MarkDead();
  object.MarkDead();
}

void Destroyer::DestroyComponent(Component& component) {
  SceneObject& owner = component.sceneObject();
  if (&component == &owner.transform()) {
    component.tearingDown_ = false;  // a transform goes only with its object
    return;
  }
  Ref<Component> alive(component);
  if (auto* b = dynamic_cast<Behaviour*>(&component)) {
    SceneObject::GoDormant(*b);
    EndBehaviour(*b);
  }
  if (!alive) return;
  component.MarkDead();
  auto& list = owner.components_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &component; });
  if (it != list.end()) {
    // Taking ownership before the erase keeps the component allocated until this block ends, after
    // Reshaped has seen the shortened list.
    auto owned = std::move(*it);
    list.erase(it);
    owner.Reshaped();
  }
}

}  // namespace Stage
