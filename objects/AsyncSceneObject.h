#pragma once
// A scene object made from a template that may not exist yet. Operations that must not be
// lost wait in a queue and run, in the order issued, the moment the instance arrives; queries
// answer with neutral values until then.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "objects/ObjCallback.h"
#include "stage/core/Component.h"
#include "stage/core/Event.h"
#include "stage/core/RectTransform.h"
#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "stage/math/Quaternion.h"
#include "stage/math/Vector.h"
#include "stage/object/Ref.h"
#include "stage/reflect/TypeInfo.h"

namespace Framework::Obj {

class AsyncSceneObject {
 public:
  static constexpr std::string_view EMPTY_RES = "";

  using Loaded = std::function<void(Stage::SceneObject&)>;
  using LoadFunc = std::function<Pool::ObjCallbackPtr(const std::string& path, Loaded onLoaded)>;
  using UnloadFunc = std::function<void(const Pool::ObjCallbackPtr& objCallback)>;

  AsyncSceneObject(std::string modelRes, LoadFunc loadFunc, UnloadFunc unloadFunc);
  ~AsyncSceneObject();
  AsyncSceneObject(const AsyncSceneObject&) = delete;
  AsyncSceneObject& operator=(const AsyncSceneObject&) = delete;

  [[nodiscard]] const std::string& ModelRes() const { return modelRes_; }
  [[nodiscard]] bool IsLoaded() const { return gameObj_.get() != nullptr; }
  [[nodiscard]] Stage::SceneObject* gameObj() const { return gameObj_.get(); }
  [[nodiscard]] Stage::Transform* trans() const { return trans_.get(); }
  [[nodiscard]] Stage::RectTransform* rectTran() const { return rectTran_.get(); }
  [[nodiscard]] const Pool::ObjCallbackPtr& objCallback() const { return _objCallback; }
  [[nodiscard]] std::size_t QueuedCount() const { return _delayCall.size(); }

  // Life cycle.
  void Load(Loaded callBack);
  void OnLoaded(Stage::SceneObject* obj);
  // Hands the instance back to the unload function once; later calls find nothing to hand.
  void Release();

  // Queued until the instance arrives.
  void SetPos(Stage::Vector3 pos, bool local);
  void SetRot(Stage::Vector3 eulerAngles, bool local);
  void SetScale(Stage::Vector3 scale, bool local);
  void SetParent(Stage::Transform* parent, bool worldPosStay);
  void SetParentIdentical(Stage::Transform* parent);
  void SetAnchor(Stage::Vector2 anchorMin, Stage::Vector2 anchorMax, Stage::Vector2 deltaSize);
  void SetAnchorPos(Stage::Vector3 anchorPos);
  void SerLayer(std::string_view layerName);
  void SetRenderLayer(std::string_view layerName);
  void SetRenderLayerByInt(int layer);
  void SetColliderLayerByInt(int layer);
  void SetActive(bool active);
  void SetChildActive(bool active);

  // Only while loaded; ignored before.
  void SetRot(Stage::Quaternion rot, bool local);
  void Rotate(Stage::Vector3 axis, float angle);
  void SetForward(Stage::Vector3 forward);
  void Translate(Stage::Vector3 mov);
  void SetName(std::string name);
  void SetVisible(bool bVisible);
  void LookAt(const Stage::Transform* target);
  Stage::Component* AddComponent(const Stage::TypeInfo& type);
  template <class T>
  T* AddComponent() {
    return IsLoaded() ? &gameObj_->AddComponent<T>() : nullptr;
  }
  // Destroys the component whether the instance arrived or not.
  void RemoveComponent(Stage::Component* comp);

  // Queries; the bracketed value of each before loading.
  [[nodiscard]] Stage::Vector3 GetPos(bool isLocal) const;              // zero
  [[nodiscard]] Stage::Quaternion GetRot(bool local) const;             // identity
  [[nodiscard]] Stage::Vector3 GetForward() const;                      // zero
  [[nodiscard]] Stage::Vector3 GetRight() const;                        // zero
  [[nodiscard]] Stage::Vector3 TransformPoint(Stage::Vector3 p) const;  // the argument
  [[nodiscard]] Stage::Vector3 InverseTransformPoint(Stage::Vector3 p) const;
  [[nodiscard]] Stage::Vector3 TransformDirection(Stage::Vector3 d) const;
  [[nodiscard]] Stage::Vector3 InverseTransformDirection(Stage::Vector3 d) const;
  [[nodiscard]] bool IsVisible() const;  // false; then whether the instance itself is active
  [[nodiscard]] Stage::Component* GetComponent(const Stage::TypeInfo& type) const;  // none
  [[nodiscard]] Stage::Component* GetComponentByName(std::string_view name) const;
  template <class T>
  [[nodiscard]] T* GetComponent() const {
    return IsLoaded() ? gameObj_->GetComponent<T>() : nullptr;
  }
  template <class T>
  T* GetOrAddComponent() {
    return IsLoaded() ? &gameObj_->GetOrAddComponent<T>() : nullptr;
  }
  template <class T>
  [[nodiscard]] T* GetComponentInChildren() const {
    return IsLoaded() ? gameObj_->GetComponentInChildren<T>() : nullptr;
  }
  template <class T>
  [[nodiscard]] std::vector<T*> GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> found;
    if (IsLoaded()) gameObj_->GetComponentsInChildren(found, includeInactive);
    return found;
  }
  template <class T>
  [[nodiscard]] T* GetComponentInParent() const {
    return IsLoaded() ? gameObj_->GetComponentInParent<T>() : nullptr;
  }
  template <class T>
  [[nodiscard]] std::vector<T*> GetComponentsInParent() const {
    std::vector<T*> found;
    if (IsLoaded()) gameObj_->GetComponentsInParent(found);
    return found;
  }

 private:
  // Runs `op` on the instance now, or queues it for its arrival.
  void Apply(std::function<void(Stage::SceneObject&)> op);

  std::string modelRes_;
  Stage::Ref<Stage::SceneObject> gameObj_;
  Stage::Ref<Stage::Transform> trans_;
  Stage::Ref<Stage::RectTransform> rectTran_;
  Stage::Event<> _delayCall;
  Loaded _Loaded;
  LoadFunc _loadFuc;
  UnloadFunc _unloadFunc;
  Pool::ObjCallbackPtr _objCallback;
  // Watched by the arrival handlers given out, which outlive this object in the loaders.
  std::shared_ptr<AsyncSceneObject*> _self;
  // Counts loads and releases, so a release during the load call is seen after it.
  std::uint64_t _serial = 0;
};

}  // namespace Framework::Obj
