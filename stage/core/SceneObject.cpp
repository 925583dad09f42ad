/*
 * Builds the object tree and drives the lifecycle of its behaviours. An attached object is owned
 * by one list, its parent's children_ or its scene's roots_; a move takes it out with Detach and
 * puts it back with AttachTo, which passes the new scene down and calls RefreshActive. That walk
 * compares the wanted active state with the stored one and, on a change, sends behaviours through
 * GoLive or GoDormant before it goes down to the children. Callbacks may reshape the lists under
 * the walk, which shape_ reveals. The searches by name and tag share one walk over active objects.
 */
#include "stage/core/SceneObject.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "stage/core/Behaviour.h"
#include "stage/core/Destroy.h"
#include "stage/core/FrameLists.h"
#include "stage/core/LoopState.h"
#include "stage/core/RectTransform.h"
#include "stage/core/Scene.h"
#include "stage/core/SceneManager.h"
#include "stage/core/Transform.h"
#include "stage/routine/RoutineScheduler.h"

namespace Stage {

namespace {
// Known by name before any code uses them: every scene file names them. Here, because every
// program that has scene objects links this file.
const Registration<Transform> kTransformRegistration;
const Registration<RectTransform> kRectTransformRegistration;
const Registration<Behaviour> kBehaviourRegistration;
}  // namespace

SceneObject::SceneObject(std::string name) : Object(std::move(name)) {
  auto transform = TypeOf<Transform>().create();
  transform->owner_ = this;
  transform_ = static_cast<Transform*>(transform.get());
  // The transform takes index 0; ReplaceTransform counts on that when it writes to
  // components_.front().
  components_.push_back(std::move(transform));
}

SceneObject::~SceneObject() {
  // Children first, then components in reverse order of addition.
  children_.clear();
  while (!components_.empty()) components_.pop_back();
}

std::unique_ptr<SceneObject> SceneObject::CreateDetached(std::string name) {
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<SceneObject>(new SceneObject(std::move(name)));
}

SceneObject& SceneObject::Create(std::string name) {
  return LoopState::Current().scenes().activeScene().Add(CreateDetached(std::move(name)));
}

SceneObject& SceneObject::Create(std::string name, Transform& parent) {
  SceneObject& parentObject = parent.sceneObject();
  auto child = CreateDetached(std::move(name));
  SceneObject& ref = *child;
  // Under a detached parent scene_ is null, and the child stays outside every scene with it.
  ref.AttachTo(&parentObject, parentObject.scene_, std::move(child), parentObject.children_.size());
  return ref;
}

RectTransform* SceneObject::rectTransform() const { return transform_->asRect(); }

// Under an inactive parent only the own flag changes: after SetActive(true) activeSelf_ is true,
// but RefreshActive still computes false, finds no change and runs no callback. The object comes
// on when the parent does.
void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActive();
}

Component& SceneObject::AddComponent(const TypeInfo& type) {
  if (!type.create) throw std::logic_error("component type \"" + type.name + "\" cannot be created");
  // An object has exactly one transform, so asking for a transform type returns the present one.
  // Only a request for RectTransform on a plain transform swaps it.
  if (type.IsA(TypeOf<Transform>())) {
    if (&type == &TypeOf<RectTransform>() && !rectTransform()) ReplaceTransform(type.create());
    return *transform_;
  }
  auto component = type.create();
  component->owner_ = this;
  Component& ref = *component;
  components_.push_back(std::move(component));
  // On an inactive object the component waits; Awake and OnEnable come when RefreshActive turns
  // the object on.
  if (activeInHierarchy_) GoLive(ref);
  return ref;
}

// The old transform must live until CopyFrom has read it, and dies when the front slot is
// overwritten. A reference to it taken before this call must not be used afterwards. The other
// components keep their indices.
void SceneObject::ReplaceTransform(std::unique_ptr<Component> replacement) {
  auto& rect = static_cast<RectTransform&>(*replacement);
  rect.CopyFrom(*transform_);
  rect.owner_ = this;
  transform_ = &rect;
  components_.front() = std::move(replacement);
  rect.MarkDirty(/*force=*/true);
  // Forced, because a rect whose layout flag is already set would otherwise end the walk before it
  // reached the children.
  rect.MarkLayoutDirty(/*force=*/true);
}

Component* SceneObject::GetComponent(const TypeInfo& type) const {
  for (const auto& c : components_)
    if (c->IsAlive() && type.isInstance(*c)) return c.get();
  return nullptr;
}

Component* SceneObject::GetComponent(std::string_view typeName) const {
  const TypeInfo* type = TypeRegistry::Instance().FindComponent(typeName);
  return type ? GetComponent(*type) : nullptr;
}

namespace {
// Parent before children; a visit that returns true ends the whole search. An inactive object cuts
// off its branch, as nothing below it can be active. The visitor must not change the tree, since
// the child lists are being iterated.
template <class Visit>
bool VisitActive(SceneObject& object, const Visit& visit) {
  if (!object.activeInHierarchy()) return false;
  if (visit(object)) return true;
  for (const auto& child : object.children())
    if (VisitActive(*child, visit)) return true;
  return false;
}
// Scenes go in list order with the keep-alive scene last, which decides the match Find and
// FindWithTag return when several fit. Without a running loop nothing is found.
template <class Visit>
void VisitLoadedScenes(const Visit& visit) {
  LoopState* app = LoopState::TryCurrent();
  if (!app) return;
  for (Scene* scene : app->scenes().LoadedScenes())
    for (const auto& root : scene->roots())
      if (VisitActive(*root, visit)) return;
}
}  // namespace

SceneObject* SceneObject::FindWithTag(std::string_view tag) {
  SceneObject* found = nullptr;
  VisitLoadedScenes([&](SceneObject& o) {
    if (o.CompareTag(tag) && !o.IsDestroyRequested()) found = &o;
    return found != nullptr;
  });
  return found;
}

std::vector<SceneObject*> SceneObject::FindObjectsWithTag(std::string_view tag) {
  std::vector<SceneObject*> found;
  VisitLoadedScenes([&](SceneObject& o) {
    if (o.CompareTag(tag) && !o.IsDestroyRequested()) found.push_back(&o);
    return false;
  });
  return found;
}

SceneObject* SceneObject::Find(std::string_view name) {
  SceneObject* found = nullptr;
  VisitLoadedScenes([&](SceneObject& o) {
    if (o.name() == name && !o.IsDestroyRequested()) found = &o;
    return found != nullptr;
  });
  return found;
}

std::vector<std::unique_ptr<SceneObject>>& SceneObject::Siblings() const {
  // The parent is asked first: a child in a scene has scene_ set too, but is not among that
  // scene's roots.
  if (parent_) return parent_->children_;
  if (!scene_) throw std::logic_error("a detached root has no siblings");
  return scene_->roots_;
}

std::ptrdiff_t SceneObject::SiblingIndex(std::span<const std::unique_ptr<SceneObject>> siblings) const {
  // From both ends at once: pools and layers mostly take back the last child they were given,
  // and an unloading scene destroys its roots last to first.
  std::size_t front = 0;
  std::size_t back = siblings.size();
  while (front < back) {
    // For index 3 of 5 the checks go 4, 0, 3. In a list of 3 without the object they go 2, 0, 1
    // and 1 again, then the result is -1.
    if (siblings[--back].get() == this) return static_cast<std::ptrdiff_t>(back);
    if (siblings[front].get() == this) return static_cast<std::ptrdiff_t>(front);
    ++front;
  }
  return -1;
}

// The returned pointer is now the sole owner, so dropping it destroys the tree. scene_ and the
// active flags keep their old values until AttachTo renews them, and no callback runs in between.
std::unique_ptr<SceneObject> SceneObject::Detach() {
  auto& siblings = Siblings();
  const std::ptrdiff_t index = SiblingIndex(siblings);
  if (index < 0) throw std::logic_error("an object is missing from its siblings");
  const auto at = siblings.begin() + index;
  std::unique_ptr<SceneObject> self = std::move(*at);
  siblings.erase(at);
  if (parent_) parent_->Reshaped();
  parent_ = nullptr;
  return self;
}

// With no parent, newScene must not be null. An index past the end appends. RefreshActive comes
// last, so that its callbacks see the object in its list, with the new scene set and the cached
// world values marked stale.
void SceneObject::AttachTo(SceneObject* newParent, Scene* newScene, std::unique_ptr<SceneObject> self,
                           std::size_t index) {
  parent_ = newParent;
  auto& siblings = newParent ? newParent->children_ : newScene->roots_;
  // Only an insertion before the end shifts children that an index walk may have passed; an append
  // is picked up by that walk.
  if (newParent && index < siblings.size()) newParent->Reshaped();
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(std::min(index, siblings.size())), std::move(self));
  transform_->MarkDirty(/*force=*/true);
  transform_->MarkLayoutDirty(/*force=*/true);
  SetScene(newScene);
  RefreshActive();
}

void SceneObject::SetParent(SceneObject* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (!parent_ && !scene_) throw std::logic_error("a detached root joins a tree through AddChild or Scene::Add");
  // Checked before anything changes, so a refused move leaves the tree as it was.
  for (SceneObject* p = newParent; p; p = p->parent_)
    if (p == this) throw std::logic_error("an object cannot become a child of its own descendant");
  // World values as they are before the move, only when they are to stay.
  struct World {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
  };
  std::optional<World> world;
  // Must precede Detach: the world values are computed through parent_, which Detach clears.
  if (worldPositionStays) world = World{transform_->position(), transform_->rotation(), transform_->lossyScale()};
  // Without a new parent the object becomes a root of its present scene, whichever scene is
  // active.
  Scene* newScene = newParent ? newParent->scene_ : scene_;
  auto self = Detach();
  const std::size_t end = newParent ? newParent->children_.size() : newScene->roots_.size();
  parent_ = newParent;
  if (world) {
    const auto& [worldPosition, worldRotation, worldScale] = *world;
    const Transform* p = newParent ? newParent->transform_ : nullptr;
    transform_->setLocalPosition(p ? p->InverseTransformPoint(worldPosition) : worldPosition);
    transform_->setLocalRotation(p ? p->rotation().Inverse() * worldRotation : worldRotation);
    const Vector3 parentScale = p ? p->lossyScale() : Vector3::one();
    // World scale 6 under parent scale 2 gives local 3. Under a parent scale of 0 no local value
    // can restore the world scale, and 0 is stored instead of infinity or NaN.
    auto divide = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    transform_->setLocalScale({divide(worldScale.x, parentScale.x), divide(worldScale.y, parentScale.y),
                               divide(worldScale.z, parentScale.z)});
  }
  AttachTo(newParent, newScene, std::move(self), end);
}

SceneObject& SceneObject::AddChild(std::unique_ptr<SceneObject> child) {
  SceneObject& ref = *child;
  ref.AttachTo(this, scene_, std::move(child), children_.size());
  return ref;
}

// Runs no callback, so the whole subtree names the new scene before RefreshActive wakes its first
// behaviour.
void SceneObject::SetScene(Scene* scene) {
  scene_ = scene;
  for (auto& child : children_) child->SetScene(scene);
}

// Opening a view activates its whole tree, so this walk is kept cheap: the lists are read by
// index, with no copies and no type lookups. Callbacks may add components and children (an
// append is walked as usual) or remove and move them; after that the walk starts again from
// handles. Going live or dormant twice does nothing, so a second visit runs no callback.
void SceneObject::RefreshActive() {
  const bool parentActive = parent_ ? parent_->activeInHierarchy_ : (scene_ && scene_->isLoaded());
  const bool nowActive = activeSelf_ && parentActive && !IsDestroyRequested();
  if (nowActive == activeInHierarchy_) return;  // so is every object below
  // Stored before any callback: GoLive tests this flag, and a nested SetActive compares against
  // it.
  activeInHierarchy_ = nowActive;
  std::uint32_t shape = shape_;
  // The shape is asked before the end is: a removal may have shortened the list.
  for (std::size_t i = 0;; ++i) {
    // A callback that called SetActive has already run a full walk of its own for the newer state.
    if (activeInHierarchy_ != nowActive) return;  // a callback flipped it back
    if (shape_ != shape) {
      RefreshComponentsByHandle(nowActive);
      if (activeInHierarchy_ != nowActive) return;
      break;
    }
    if (i >= components_.size()) break;
    Component& c = *components_[i];
    if (!c.behaviour_ || !c.IsAlive()) continue;
    auto& b = static_cast<Behaviour&>(c);
    if (nowActive)
      GoLive(b);
    else
      GoDormant(b);
  }
  shape = shape_;
  // No test for a flipped state is needed here, because each child recomputes its state from the
  // flag stored in this object.
  for (std::size_t i = 0;; ++i) {
    if (shape_ != shape) return RefreshChildrenByHandle();
    if (i >= children_.size()) break;
    children_[i]->RefreshActive();
  }
}

void SceneObject::RefreshComponentsByHandle(bool nowActive) {
  std::vector<Ref<Component>> snapshot;
  snapshot.reserve(components_.size());
  // A handle turns empty when its component dies, so removals during the walk are skipped. A
  // component added later is missing here, but AddComponent has already passed it to GoLive.
  for (const auto& c : components_) snapshot.emplace_back(c.get());
  for (auto& ref : snapshot) {
    Component* c = ref.get();
    if (activeInHierarchy_ != nowActive) return;
    if (!c || !c->behaviour_) continue;
    auto& b = static_cast<Behaviour&>(*c);
    if (nowActive)
      GoLive(b);
    else
      GoDormant(b);
  }
}

void SceneObject::RefreshChildrenByHandle() {
  std::vector<Ref<SceneObject>> children;
  children.reserve(children_.size());
  for (const auto& child : children_) children.emplace_back(child.get());
  for (auto& child : children)
    if (child && child->parent_ == this) child->RefreshActive();
}

// Awake runs once, even for a disabled behaviour; OnEnable needs enabled_ as well. With enabled_
// false on an active object, Awake runs and the behaviour stays out of the frame lists.
void SceneObject::GoLive(Component& c) {
  if (!c.behaviour_ || !activeInHierarchy_) return;
  auto* b = static_cast<Behaviour*>(&c);
  if (!b->awakened_) {
    // Awake may destroy its own component, and b must not be touched after that. The flag is set
    // first, so a nested GoLive does not call Awake again.
    Ref<Behaviour> alive(b);
    b->awakened_ = true;
    b->Awake();
    if (!alive || !activeInHierarchy_) return;
  }
  if (!b->enabled_ || b->live_) return;
  // Marked and listed before OnEnable, so a callback that turns the behaviour off again finds
  // everything GoDormant has to undo.
  b->live_ = true;
  LoopState::Current().frame().Add(*b);
  b->OnEnable();
}

// A behaviour that is not live gets no OnDisable, which pairs each one with an earlier OnEnable.
// The callback comes last because it may destroy b.
void SceneObject::GoDormant(Behaviour& b) {
  if (!b.live_) return;
  b.live_ = false;
  LoopState& app = LoopState::Current();
  app.frame().Remove(b);
  app.routines().StopAll(b);
  b.OnDisable();
}

}  // namespace Stage
