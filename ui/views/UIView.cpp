#include "ui/views/UIView.h"

#include "assets/names/R.h"
#include "objects/ObjGen.h"
#include "objects/ObjPool.h"
#include "stage/log/Log.h"
#include "ui/adapt/Adapter.h"
#include "ui/anim/UIAnimatorBase.h"

namespace Framework::UI {
namespace {

Obj::AsyncSceneObject::LoadFunc PoolLoad() {
  return [](const std::string& path, Obj::AsyncSceneObject::Loaded onLoaded) -> Pool::ObjCallbackPtr {
    Pool::ObjPool* pool = Pool::ObjPool::Instance();
    if (!pool) {
      Stage::Log::Error("UIView: no object pool to load " + path + " from");
      return nullptr;
    }
    return pool->LoadSync(path, std::move(onLoaded));
  };
}

Obj::AsyncSceneObject::UnloadFunc PoolUnload() {
  return [](const Pool::ObjCallbackPtr& ticket) {
    if (Pool::ObjPool* pool = Pool::ObjPool::Instance()) pool->UnLoad(ticket);
  };
}

Obj::AsyncSceneObject::LoadFunc GenLoad() {
  return [](const std::string& path, Obj::AsyncSceneObject::Loaded onLoaded) {
    return Pool::ObjGen::Instance().LoadSync(path, std::move(onLoaded));
  };
}

Obj::AsyncSceneObject::UnloadFunc GenUnload() {
  return [](const Pool::ObjCallbackPtr& ticket) { Pool::ObjGen::Instance().UnLoad(ticket); };
}

}  // namespace

UIView::UIView(std::string res, bool withoutPool)
    : _resPath(std::move(res)), _assetPath(RES_ROOT + hoard::R::GetTemplate(_resPath)), _withoutPool(withoutPool) {
  _asyncSceneObject = withoutPool ? std::make_shared<Obj::AsyncSceneObject>(_assetPath, GenLoad(), GenUnload())
                                  : std::make_shared<Obj::AsyncSceneObject>(_assetPath, PoolLoad(), PoolUnload());
}

void UIView::SetRoot(Stage::Transform* root) {
  _asyncSceneObject->SetParent(root, false);
  _asyncSceneObject->SetScale(Stage::Vector3::one(), true);
  _asyncSceneObject->SetAnchor({0, 0}, {1, 1}, {0, 0});
  _asyncSceneObject->SetAnchorPos({0, 0, 0});
}

void UIView::Load() {
  std::weak_ptr<UIView> self = weak_from_this();
  if (self.expired()) {
    Stage::Log::Error("UIView: " + _resPath + " is loaded through a shared handle only");
    return;
  }
  _released = false;
  _asyncSceneObject->Load([self](Stage::SceneObject& obj) {
    if (auto view = self.lock()) view->OnLoaded(obj);
  });
}

void UIView::OnLoaded(Stage::SceneObject& obj) {
  isLoaded = true;
  _injector = obj.GetComponent(INJECTOR_TYPE);
  _rootRect = obj.rectTransform();
  auto self = shared_from_this();  // a handler may drop the script's last handle
  loadedEvent.Invoke(self);
  // Closed from inside the load callback: the instance went back; nothing is animated.
  if (_released) return;
  _uiAnimator = obj.GetComponent<UIAnimatorBase>();
  if (UIAnimatorBase* animator = _uiAnimator.get())
    animator->Init(onEnterAnimEnter, onEnterAnimExit, onExitAnimEnter, onExitAnimExit);
}

void UIView::Release() {
  if (_released) return;
  _released = true;
  if (UIAnimatorBase* animator = _uiAnimator.get()) {
    animator->Release([async = _asyncSceneObject] { async->Release(); });
  } else {
    _asyncSceneObject->Release();
  }
  isLoaded = false;
  loadedEvent.Clear();
  onEnterAnimEnter = nullptr;
  onEnterAnimExit = nullptr;
  onExitAnimEnter = nullptr;
  onExitAnimExit = nullptr;
  _injector.reset();
  _uiAnimator.reset();
}

void UIView::SetSiblingIndex(int index) {
  if (Stage::Transform* t = _asyncSceneObject->trans()) t->SetSiblingIndex(index);
}

void UIView::SetAsFirstSibling() {
  if (Stage::Transform* t = _asyncSceneObject->trans()) t->SetAsFirstSibling();
}

void UIView::SetAsLastSibling() {
  if (Stage::Transform* t = _asyncSceneObject->trans()) t->SetAsLastSibling();
}

int UIView::GetSiblingIndex() const {
  Stage::Transform* t = _asyncSceneObject->trans();
  return t ? t->GetSiblingIndex() : -1;
}

void UIView::StandardFit() {
  Stage::RectTransform* rect = isLoaded ? _rootRect.get() : nullptr;
  if (!rect) return;
  const Adapter* adapter = Adapter::Instance();
  if (!adapter) return;
  rect->setOffsetMin({0, adapter->GetBottomOffset()});
  rect->setOffsetMax({0, -adapter->GetUpOffset()});
}

void UIView::SetVisible(bool visible) { _asyncSceneObject->SetVisible(visible); }

}  // namespace Framework::UI
