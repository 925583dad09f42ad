/*
 * Stands in for a scene object that a supplied load function delivers later, perhaps during the
 * call itself. Load asks for the instance, and OnLoaded stores it, runs the queued changes and
 * then tells the caller. Setters that go through Apply may be called before arrival and are kept
 * until then; the other setters and the getters act only on a present instance and otherwise do
 * nothing or give a neutral value. Release hands the ticket back and forgets the instance, the
 * queue and the callback.
 */
#include "objects/AsyncSceneObject.h"

#include "stage/core/Destroy.h"
#include "stage/core/LayerMask.h"
#include "stage/log/Log.h"
#include "stage/ui/Graphic.h"
#include "util/general/StageUtility.h"

namespace Framework::Obj {

// `_self` is the life sign for load callbacks: they hold it weakly, so an arrival after this
// object is gone finds nothing to lock and is ignored.
AsyncSceneObject::AsyncSceneObject(std::string modelRes, LoadFunc loadFunc, UnloadFunc unloadFunc)
    : modelRes_(std::move(modelRes)),
      _loadFuc(std::move(loadFunc)),
      _unloadFunc(std::move(unloadFunc)),
      _self(std::make_shared<AsyncSceneObject*>(this)) {}

// Does not call Release, so the unload function is not run from here.
AsyncSceneObject::~AsyncSceneObject() = default;

// Without a load function nothing is requested, and `callBack` stays stored but is not called.
void AsyncSceneObject::Load(Loaded callBack) {
  _Loaded = std::move(callBack);
  if (!_loadFuc) {
    _objCallback = nullptr;
    return;
  }
  // Tells whether Release or another Load ran inside the load function. For example, this load
  // takes 1, the instance arrives at once and its callback calls Release, which makes it 2; 1
  // differs from 2. That Release could not return the ticket, because it is stored only after the
  // load function returns.
  const std::uint64_t serial = ++_serial;
  std::weak_ptr<AsyncSceneObject*> self = _self;
  auto ticket = _loadFuc(modelRes_, [self](Stage::SceneObject& obj) {
    if (auto alive = self.lock()) (*alive)->OnLoaded(&obj);
  });
  if (serial != _serial) {
    // Released (or loaded again) from inside the arrival: this load's ticket goes straight back.
    if (_unloadFunc && ticket) _unloadFunc(ticket);
    return;
  }
  _objCallback = std::move(ticket);
}

// The order matters: the references come first because queued changes look up `gameObj_`, and the
// callback comes last so that it sees the instance with those changes made. Clearing the queue
// keeps a later arrival from replaying them.
void AsyncSceneObject::OnLoaded(Stage::SceneObject* obj) {
  if (!obj) return;
  gameObj_ = Stage::Ref<Stage::SceneObject>(obj);
  trans_ = Stage::Ref<Stage::Transform>(&obj->transform());
  rectTran_ = Stage::Ref<Stage::RectTransform>(obj->rectTransform());
  _delayCall.Invoke();
  _delayCall.Clear();
  if (_Loaded) {
    auto loaded = _Loaded;  // the callback may release this object's state
    loaded(*obj);
  }
}

// Can be called at any time, also before arrival or twice. The ticket is moved out of the member
// before the unload function runs, so a nested Release finds none to return again. Changes still
// queued are dropped and must be made again for the next Load.
void AsyncSceneObject::Release() {
  ++_serial;
  auto ticket = std::move(_objCallback);
  _objCallback = nullptr;
  if (_unloadFunc && ticket) _unloadFunc(ticket);
  gameObj_.reset();
  trans_.reset();
  rectTran_.reset();
  _delayCall.Clear();
  _Loaded = nullptr;
}

// Runs `op` at once on a live instance, else queues it for OnLoaded. The queued form looks the
// instance up again when it runs, since an earlier change may have released it. Whatever `op`
// captures must therefore stay valid until arrival.
void AsyncSceneObject::Apply(std::function<void(Stage::SceneObject&)> op) {
  if (Stage::SceneObject* obj = gameObj_.get()) return op(*obj);
  _delayCall.Add([this, op = std::move(op)] {
    if (Stage::SceneObject* obj = gameObj_.get()) op(*obj);
  });
}

void AsyncSceneObject::SetPos(Stage::Vector3 pos, bool local) {
  Apply([pos, local](Stage::SceneObject& o) {
    if (local)
      o.transform().setLocalPosition(pos);
    else
      o.transform().setPosition(pos);
  });
}

void AsyncSceneObject::SetRot(Stage::Vector3 eulerAngles, bool local) {
  Apply([eulerAngles, local](Stage::SceneObject& o) {
    if (local)
      o.transform().setLocalEulerAngles(eulerAngles);
    else
      o.transform().setEulerAngles(eulerAngles);
  });
}

// Sets the local scale whatever the flag says.
void AsyncSceneObject::SetScale(Stage::Vector3 scale, bool) {
  Apply([scale](Stage::SceneObject& o) { o.transform().setLocalScale(scale); });
}

// `given` separates a null parent, which is passed on as null, from a parent that was destroyed
// while the change waited, which leaves the instance where it is. The flag is ignored.
void AsyncSceneObject::SetParent(Stage::Transform* parent, bool) {
  Apply([parent = Stage::Ref<Stage::Transform>(parent), given = parent != nullptr](Stage::SceneObject& o) {
    if (given && !parent) return;  // the parent went before the instance came
    o.transform().SetParent(parent.get(), true);
  });
}

// The local values are reset after the parent is set, because they are relative to it: the
// instance ends at the parent's origin, unrotated and with scale one.
void AsyncSceneObject::SetParentIdentical(Stage::Transform* parent) {
  Apply([parent = Stage::Ref<Stage::Transform>(parent), given = parent != nullptr](Stage::SceneObject& o) {
    if (given && !parent) return;
    Stage::Transform& t = o.transform();
    t.SetParent(parent.get(), true);
    t.setLocalPosition(Stage::Vector3{});
    t.setLocalRotation(Stage::Quaternion::identity());
    t.setLocalScale(Stage::Vector3::one());
  });
}

// Skipped for an instance that has no rect transform.
void AsyncSceneObject::SetAnchor(Stage::Vector2 anchorMin, Stage::Vector2 anchorMax, Stage::Vector2 deltaSize) {
  Apply([anchorMin, anchorMax, deltaSize](Stage::SceneObject& o) {
    Stage::RectTransform* rect = o.rectTransform();
    if (!rect) return;
    rect->setAnchorMin(anchorMin);
    rect->setAnchorMax(anchorMax);
    rect->setSizeDelta(deltaSize);
  });
}

void AsyncSceneObject::SetAnchorPos(Stage::Vector3 anchorPos) {
  Apply([anchorPos](Stage::SceneObject& o) {
    if (Stage::RectTransform* rect = o.rectTransform()) rect->setAnchoredPosition3D(anchorPos);
  });
}

namespace {
// Gives a negative number for an unknown name, after a warning; callers then leave the layer
// unchanged.
int LayerByName(std::string_view layerName) {
  const int layer = Stage::LayerMask::NameToLayer(layerName);
  if (layer < 0) Stage::Log::Warning("AsyncSceneObject: no layer is named \"" + std::string(layerName) + "\"");
  return layer;
}
}  // namespace

// The name is copied because the caller's view may be gone when a queued change runs. The lookup,
// and so any warning, also waits until then.
void AsyncSceneObject::SerLayer(std::string_view layerName) {
  Apply([name = std::string(layerName)](Stage::SceneObject& o) {
    if (const int layer = LayerByName(name); layer >= 0) o.setLayer(layer);
  });
}

// Passes the layer on for objects with a Graphic, while SerLayer sets it on the instance itself.
void AsyncSceneObject::SetRenderLayer(std::string_view layerName) {
  Apply([name = std::string(layerName)](Stage::SceneObject& o) {
    if (const int layer = LayerByName(name); layer >= 0)
      StageUtility::SetLayerOfObjectsWith<Stage::Graphic>(o, layer, true);
  });
}

void AsyncSceneObject::SetRenderLayerByInt(int layer) {
  Apply([layer](Stage::SceneObject& o) { StageUtility::SetRendererLayer(o, layer); });
}

void AsyncSceneObject::SetColliderLayerByInt(int layer) {
  Apply([layer](Stage::SceneObject& o) { StageUtility::SetColliderLayer(o, layer); });
}

void AsyncSceneObject::SetActive(bool active) {
  Apply([active](Stage::SceneObject& o) { o.SetActive(active); });
}

void AsyncSceneObject::SetChildActive(bool active) {
  Apply([active](Stage::SceneObject& o) { StageUtility::SetChildActive(o, active); });
}

// Unlike the Euler-angle overload this is not queued: before arrival the rotation is lost.
void AsyncSceneObject::SetRot(Stage::Quaternion rot, bool local) {
  Stage::Transform* t = trans_.get();
  if (!t) return;
  if (local)
    t->setLocalRotation(rot);
  else
    t->setRotation(rot);
}

void AsyncSceneObject::Rotate(Stage::Vector3 axis, float angle) {
  if (Stage::Transform* t = trans_.get()) t->Rotate(axis, angle);
}

void AsyncSceneObject::SetForward(Stage::Vector3 forward) {
  if (Stage::Transform* t = trans_.get()) t->setRotation(Stage::Quaternion::LookRotation(forward));
}

void AsyncSceneObject::Translate(Stage::Vector3 mov) {
  if (Stage::Transform* t = trans_.get()) t->Translate(mov);
}

void AsyncSceneObject::SetName(std::string name) {
  if (Stage::SceneObject* o = gameObj_.get()) o->setName(std::move(name));
}

// Same effect as SetActive on a present instance, but a call before arrival is dropped instead of
// kept.
void AsyncSceneObject::SetVisible(bool bVisible) {
  if (Stage::SceneObject* o = gameObj_.get()) o->SetActive(bVisible);
}

void AsyncSceneObject::LookAt(const Stage::Transform* target) {
  Stage::Transform* t = trans_.get();
  if (t && target) t->LookAt(*target);
}

// Null before arrival; the request to add is not kept.
Stage::Component* AsyncSceneObject::AddComponent(const Stage::TypeInfo& type) {
  Stage::SceneObject* o = gameObj_.get();
  return o ? &o->AddComponent(type) : nullptr;
}

// Works on the component passed in, without looking at the instance.
void AsyncSceneObject::RemoveComponent(Stage::Component* comp) {
  if (comp) Stage::Destroy(*comp);
}

// The zero vector stands for no instance, so it can't be told from a real position at the origin.
Stage::Vector3 AsyncSceneObject::GetPos(bool isLocal) const {
  Stage::Transform* t = trans_.get();
  if (!t) return {};
  return isLocal ? t->localPosition() : t->position();
}

Stage::Quaternion AsyncSceneObject::GetRot(bool local) const {
  Stage::Transform* t = trans_.get();
  if (!t) return Stage::Quaternion::identity();
  return local ? t->localRotation() : t->rotation();
}

Stage::Vector3 AsyncSceneObject::GetForward() const {
  Stage::Transform* t = trans_.get();
  return t ? t->forward() : Stage::Vector3{};
}

Stage::Vector3 AsyncSceneObject::GetRight() const {
  Stage::Transform* t = trans_.get();
  return t ? t->right() : Stage::Vector3{};
}

// Without an instance the input comes back unchanged, as if the transform were the identity; the
// three conversions below do the same.
Stage::Vector3 AsyncSceneObject::TransformPoint(Stage::Vector3 p) const {
  Stage::Transform* t = trans_.get();
  return t ? t->TransformPoint(p) : p;
}

Stage::Vector3 AsyncSceneObject::InverseTransformPoint(Stage::Vector3 p) const {
  Stage::Transform* t = trans_.get();
  return t ? t->InverseTransformPoint(p) : p;
}

Stage::Vector3 AsyncSceneObject::TransformDirection(Stage::Vector3 d) const {
  Stage::Transform* t = trans_.get();
  return t ? t->TransformDirection(d) : d;
}

Stage::Vector3 AsyncSceneObject::InverseTransformDirection(Stage::Vector3 d) const {
  Stage::Transform* t = trans_.get();
  return t ? t->InverseTransformDirection(d) : d;
}

// Reads the object's own active flag, so it can be true under an inactive parent.
bool AsyncSceneObject::IsVisible() const {
  Stage::SceneObject* o = gameObj_.get();
  return o && o->activeSelf();
}

Stage::Component* AsyncSceneObject::GetComponent(const Stage::TypeInfo& type) const {
  Stage::SceneObject* o = gameObj_.get();
  return o ? o->GetComponent(type) : nullptr;
}

Stage::Component* AsyncSceneObject::GetComponentByName(std::string_view name) const {
  Stage::SceneObject* o = gameObj_.get();
  return o ? o->GetComponent(name) : nullptr;
}

}  // namespace Framework::Obj
