/*
 * Copies an object tree in two passes. CopyTree first builds the objects and components, recording
 * which copy stands for which original; CopyFields then transfers the reflected fields and
 * redirects references through that record. Fields have to wait for the full tree, since a
 * reference may point at an object that is created later in the walk. The Instantiate functions
 * place the detached result in the active scene or under a parent.
 */
#include "stage/core/Instantiate.h"

#include <unordered_map>

#include "stage/core/Behaviour.h"
#include "stage/core/LoopState.h"
#include "stage/core/RectTransform.h"
#include "stage/core/Scene.h"
#include "stage/core/SceneManager.h"
#include "stage/log/Log.h"

namespace Stage {

class Cloner {
 public:
  std::unique_ptr<SceneObject> Clone(const SceneObject& original) {
    auto copy = CopyTree(original);
    CopyFields();
    return copy;
  }

 private:
  std::unique_ptr<SceneObject> CopyTree(const SceneObject& source) {
    auto copy = SceneObject::CreateDetached(source.name());
    copy->tag_ = source.tag_;
    copy->layer_ = source.layer_;
    copy->activeSelf_ = source.activeSelf_;
    map_[&source] = copy.get();
    // Done before the pairing below, so that the pair holds the rect transform and not the plain
    // one it replaces.
    if (source.rectTransform()) copy->AddComponent<RectTransform>();
    Pair(*source.transform_, *copy->transform_);
    // Starts at 1 because the transform, paired just above, takes the first place.
    for (std::size_t i = 1; i < source.components_.size(); ++i) {
      const Component& c = *source.components_[i];
      if (!c.IsAlive()) continue;
      Component& made = copy->AddComponent(c.GetType());
      // The cast holds because the copy was made from the same type as the original.
      if (const auto* b = dynamic_cast<const Behaviour*>(&c)) static_cast<Behaviour&>(made).enabled_ = b->enabled();
      Pair(c, made);
    }
    for (const auto& child : source.children_)
      if (child->IsAlive()) copy->AddChild(CopyTree(*child));
    return copy;
  }

  void Pair(const Component& from, Component& to) {
    map_[&from] = &to;
    pairs_.emplace_back(&from, &to);
  }

  void CopyFields() {
    for (auto [from, to] : pairs_)
      for (const FieldInfo& field : from->GetType().fields) {
        // An empty string means success; a field that fails is logged and the remaining ones are
        // still copied.
        const std::string error = field.set(to, Remap(field.get(from)));
        if (!error.empty())
          Log::Error("Instantiate: field " + field.name + " of " + from->GetType().name + ": " + error);
      }
  }

  Value Remap(Value value) const {
    if (auto* ref = value.Get<Ref<Object>>()) {
      // A null reference or one to an object outside the tree has no entry and stays as it was.
      if (auto it = map_.find(ref->get()); it != map_.end()) *ref = Ref<Object>(it->second);
    } else if (auto* list = value.Get<ValueList>()) {
      // Lists and maps are remapped recursively, so references nested at any depth are redirected
      // too.
      for (auto& e : *list) e = Remap(std::move(e));
    } else if (auto* map = value.Get<ValueMap>()) {
      for (auto& [key, member] : *map) member = Remap(std::move(member));
    }
    return value;
  }

  // Holds scene objects as well as components, since a field may refer to either.
  std::unordered_map<const Object*, Object*> map_;
  std::vector<std::pair<const Component*, Component*>> pairs_;
};

std::unique_ptr<SceneObject> CloneDetached(const SceneObject& original) { return Cloner().Clone(original); }

SceneObject& Instantiate(const SceneObject& original) {
  return LoopState::Current().scenes().activeScene().Add(CloneDetached(original));
}

SceneObject& Instantiate(const SceneObject& original, Transform& parent, bool worldPositionStays) {
  // The copy starts with the original's local values, which give another pose under a different
  // parent, so the world pose is taken from the original. Scale is not restored and stays local.
  const Vector3 worldPosition = original.transform().position();
  const Quaternion worldRotation = original.transform().rotation();
  SceneObject& copy = parent.sceneObject().AddChild(CloneDetached(original));
  if (worldPositionStays) {
    copy.transform().setPosition(worldPosition);
    copy.transform().setRotation(worldRotation);
  }
  return copy;
}

}  // namespace Stage
