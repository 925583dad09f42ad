#pragma once
// A node of a scene: active flags, layer, tag, components (the transform first) and children.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "stage/core/Component.h"
#include "stage/object/Object.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeRegistry.h"

namespace Stage {

class Scene;
class Transform;
class RectTransform;
class Behaviour;

class SceneObject final : public Object {
 public:
  static constexpr const char* kDefaultName = "New Object";

  // A new object at the root of the active scene.
  static SceneObject& Create(std::string name = kDefaultName);
  // A new object under `parent`, at its local origin.
  static SceneObject& Create(std::string name, Transform& parent);
  // A new object outside every scene: no lifecycle call runs until it is put into one.
  static std::unique_ptr<SceneObject> CreateDetached(std::string name = kDefaultName);

  ~SceneObject() override;

  [[nodiscard]] Transform& transform() const { return *transform_; }
  [[nodiscard]] RectTransform* rectTransform() const;
  [[nodiscard]] Scene* scene() const { return scene_; }
  [[nodiscard]] SceneObject* parent() const { return parent_; }
  [[nodiscard]] std::span<const std::unique_ptr<SceneObject>> children() const { return children_; }

  // Takes a detached tree as this object's last child, keeping its local values.
  SceneObject& AddChild(std::unique_ptr<SceneObject> child);

  [[nodiscard]] bool activeSelf() const { return activeSelf_; }
  [[nodiscard]] bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  [[nodiscard]] int layer() const { return layer_; }
  void setLayer(int layer) { layer_ = layer; }
  [[nodiscard]] const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  [[nodiscard]] bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  // Components. Adding a rect transform replaces the plain transform.
  template <class T>
  T& AddComponent() {
    return static_cast<T&>(AddComponent(TypeOf<T>()));
  }
  Component& AddComponent(const TypeInfo& type);
  [[nodiscard]] std::span<const std::unique_ptr<Component>> components() const { return components_; }

  template <class T>
  [[nodiscard]] T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive()) return t;
    return nullptr;
  }
  template <class T>
  T& GetOrAddComponent() {
    if (T* t = GetComponent<T>()) return *t;
    return AddComponent<T>();
  }
  [[nodiscard]] Component* GetComponent(const TypeInfo& type) const;
  [[nodiscard]] Component* GetComponent(std::string_view typeName) const;

  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive()) out.push_back(t);
  }
  // Depth first, this object included; inactive objects only when asked.
  template <class T>
  [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_ && scene_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const auto& child : children_)
      if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_ && scene_) return;
    GetComponents(out);
    for (const auto& child : children_) child->GetComponentsInChildren(out, includeInactive);
  }
  // This object first, then up the parents.
  template <class T>
  [[nodiscard]] T* GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInParent(std::vector<T*>& out) const {
    for (const SceneObject* o = this; o; o = o->parent_) o->GetComponents(out);
  }

  // Active objects of the loaded scenes.
  [[nodiscard]] static SceneObject* FindWithTag(std::string_view tag);
  [[nodiscard]] static std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag);
  [[nodiscard]] static SceneObject* Find(std::string_view name);

 private:
  friend class Transform;
  friend class Scene;
  friend class SceneManager;
  friend class Destroyer;
  friend class Cloner;
  friend class Behaviour;

  explicit SceneObject(std::string name);

  // Hierarchy moves; both keep every object owned exactly once.
  void SetParent(SceneObject* newParent, bool worldPositionStays);
  std::unique_ptr<SceneObject> Detach();
  void AttachTo(SceneObject* newParent, Scene* newScene, std::unique_ptr<SceneObject> self, std::size_t index);
  std::vector<std::unique_ptr<SceneObject>>& Siblings() const;
  // Its place among `siblings`, or -1 when they do not hold it.
  [[nodiscard]] std::ptrdiff_t SiblingIndex(std::span<const std::unique_ptr<SceneObject>> siblings) const;
  void ReplaceTransform(std::unique_ptr<Component> transform);

  // Recomputes active-in-hierarchy down the tree and runs the lifecycle calls it implies.
  void RefreshActive();
  // The walks of RefreshActive again, from handles: after a callback removed or moved a
  // component or child under them.
  void RefreshComponentsByHandle(bool nowActive);
  void RefreshChildrenByHandle();
  // Counts removals, insertions and moves in the component and child lists (not appends),
  // so a walk by index knows when it must start again by handle.
  void Reshaped() { ++shape_; }
  void SetScene(Scene* scene);
  void GoLive(Component& c);
  static void GoDormant(Behaviour& b);

  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  std::uint32_t shape_ = 0;
  Scene* scene_ = nullptr;
  SceneObject* parent_ = nullptr;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::unique_ptr<SceneObject>> children_;
};

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return owner_->GetComponentInParent<T>();
}

}  // namespace Stage
