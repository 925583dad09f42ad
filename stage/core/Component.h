#pragma once
// A part attached to a scene object. The scene object owns it and outlives it.
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "stage/object/Object.h"
#include "stage/object/Ref.h"

namespace Stage {

class SceneObject;
class Transform;
class TypeInfo;

class Behaviour;

class Component : public Object {
 public:
  static constexpr const char* kTypeName = "Component";
  [[nodiscard]] SceneObject& sceneObject() const { return *owner_; }
  // A component goes by its object's name.
  [[nodiscard]] const std::string& name() const override;
  [[nodiscard]] Transform& transform() const;
  [[nodiscard]] const std::string& tag() const;
  [[nodiscard]] bool CompareTag(std::string_view tag) const;
  // The registered type of this component's class.
  [[nodiscard]] const TypeInfo& GetType() const;

  template <class T>
  [[nodiscard]] T* GetComponent() const;
  template <class T>
  [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  [[nodiscard]] T* GetComponentInParent() const;

 protected:
  Component() = default;

 private:
  friend class SceneObject;
  friend class Behaviour;
  SceneObject* owner_ = nullptr;
  bool behaviour_ = false;  // a Behaviour: activation reaches it without a cast
  // The registered type found last, for the class it was found for.
  mutable const std::type_info* typeId_ = nullptr;
  mutable const TypeInfo* type_ = nullptr;
};

}  // namespace Stage
