/*
 * Collects the roots of layouts that need rebuilding and lays them out at two points of the frame.
 * Marking climbs to the topmost group of the chain and queues that root once; each hook then
 * drains the queue. A rebuild walks down from the root twice, once per axis.
 */
#include "stage/ui/LayoutRebuilder.h"

#include <algorithm>

#include "stage/core/SceneObject.h"
#include "stage/ui/ContentSizeFitter.h"
#include "stage/ui/LayoutGroup.h"

namespace Stage {

namespace {

template <class T>
T* Enabled(const SceneObject& object) {
  for (const auto& c : object.components())
    if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive() && t->isActiveAndEnabled()) return t;
  return nullptr;
}

// The fitter sizes the rectangle before its group places the children in it.
void Apply(RectTransform& rect, int axis) {
  SceneObject& object = rect.sceneObject();
  if (!object.activeInHierarchy()) return;
  if (ContentSizeFitter* fitter = Enabled<ContentSizeFitter>(object)) fitter->SetLayout(axis);
  // Parents go before their children, since a group may resize a child whose own group then
  // divides that new size.
  if (LayoutGroup* group = Enabled<LayoutGroup>(object)) group->SetLayout(axis);
  for (const auto& child : object.children())
    if (RectTransform* r = child->rectTransform()) Apply(*r, axis);
}

// The highest rectangle of the chain of layout groups holding `rect`.
RectTransform& LayoutRoot(RectTransform& rect) {
  // The climb stops at the first parent without an active group: with groups A over B over the
  // rectangle the root is A, but a plain object between A and B makes it B.
  RectTransform* root = &rect;
  for (SceneObject* parent = rect.sceneObject().parent(); parent && Enabled<LayoutGroup>(*parent);
       parent = parent->parent())
    if (RectTransform* r = parent->rectTransform()) root = r;
  return *root;
}

}  // namespace

LayoutRebuilder::LayoutRebuilder(App& app) : app_(app) {
  beforeUpdate_ = app_.AddHook(FramePhase::EarlyUpdate, [this] { RebuildMarked(); });
  beforeLateUpdate_ = app_.AddHook(FramePhase::Tweens, [this] { RebuildMarked(); });
}

// The hooks capture this, so they must not outlive the module.
LayoutRebuilder::~LayoutRebuilder() {
  app_.RemoveHook(beforeUpdate_);
  app_.RemoveHook(beforeLateUpdate_);
}

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform& rect) { App::Current().Module<LayoutRebuilder>().Mark(rect); }

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& rect) {
  RectTransform& root = LayoutRoot(rect);
  // Widths are finished across the whole tree before any height, so heights can depend on final
  // widths.
  Apply(root, 0);
  Apply(root, 1);
}

void LayoutRebuilder::Mark(RectTransform& rect) {
  Ref<RectTransform> root(LayoutRoot(rect));
  if (std::find(marked_.begin(), marked_.end(), root) == marked_.end()) marked_.push_back(std::move(root));
}

void LayoutRebuilder::RebuildMarked() {
  // Rebuilding may mark again (components enabled on the way): those wait for the next point.
  std::vector<Ref<RectTransform>> marked = std::move(marked_);
  // A moved-from vector has no guaranteed contents; clearing makes it surely empty before new
  // marks arrive.
  marked_.clear();
  for (const auto& rect : marked)
    if (rect) ForceRebuildLayoutImmediate(*rect);
}

}  // namespace Stage
