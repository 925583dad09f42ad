#pragma once
// One loaded view: the handle of its scene object, its place on a layer, its binding
// component and its enter and exit animations.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "objects/AsyncSceneObject.h"
#include "stage/core/Component.h"
#include "stage/core/Event.h"
#include "stage/core/RectTransform.h"
#include "stage/object/Ref.h"
#include "stage/render/Camera.h"

class UIAnimatorBase;

namespace Framework::UI {

class UIView : public std::enable_shared_from_this<UIView> {
 public:
  static constexpr const char* kTypeName = "UIView";
  // A view's template lives at this folder + view path + the template suffix.
  static constexpr const char* RES_ROOT = "Assets/Res/";
  // The binding component a view's root may carry, known by name: it belongs to the script host.
  static constexpr const char* INJECTOR_TYPE = "LuaInjector";

  using Callback = std::function<void()>;
  using LoadedEvent = Stage::Event<std::shared_ptr<UIView>>;

  // Views are held by shared handles (the view manager makes them so): arrivals and exit
  // animations that end later find the view through one.
  UIView(std::string res, bool withoutPool);
  UIView(const UIView&) = delete;
  UIView& operator=(const UIView&) = delete;

  std::int32_t layer = 0;
  bool isLoaded = false;
  // Raised once, when the instance has arrived.
  LoadedEvent loadedEvent;
  Callback onEnterAnimEnter;
  Callback onEnterAnimExit;
  Callback onExitAnimEnter;
  Callback onExitAnimExit;

  [[nodiscard]] const std::string& ResPath() const { return _resPath; }
  // The script binding component of the view's root, or null.
  [[nodiscard]] Stage::Component* Injector() const { return _injector.get(); }
  [[nodiscard]] const std::string& AssetPath() const { return _assetPath; }
  [[nodiscard]] bool WithoutPool() const { return _withoutPool; }
  // The view's root object, or null before it arrived and after release.
  [[nodiscard]] Stage::SceneObject* GameObject() const { return _asyncSceneObject->gameObj(); }
  [[nodiscard]] Stage::RectTransform* RootRect() const { return _rootRect.get(); }

  // Fills `root`: parent, scale one, anchors (0,0)-(1,1), size delta and anchored position
  // zero; queued in that order until the instance arrives.
  void SetRoot(Stage::Transform* root);
  void SetCamera(Stage::Camera* camera) { _camera = camera; }
  [[nodiscard]] Stage::Camera* GetCamera() const { return _camera.get(); }
  void Load();
  // Plays the exit animation (when there is an animator) and hands the instance back to its
  // loader. Once only: a second release while the exit plays, or after it, does nothing.
  void Release();

  // These act on the arrived instance only.
  void SetSiblingIndex(int index);
  void SetAsFirstSibling();
  void SetAsLastSibling();
  // -1 before arrival.
  [[nodiscard]] int GetSiblingIndex() const;
  template <class T>
  [[nodiscard]] T* GetComponent() const {
    return _asyncSceneObject->GetComponent<T>();
  }
  // Insets the root rect by the screen's safe area, as the screen adapter measures it; nothing
  // before arrival, after release, or without an adapter.
  void StandardFit();
  void SetVisible(bool visible);

 protected:
  std::string _resPath;
  std::shared_ptr<Obj::AsyncSceneObject> _asyncSceneObject;
  Stage::Ref<Stage::RectTransform> _rootRect;

 private:
  void OnLoaded(Stage::SceneObject& obj);

  std::string _assetPath;
  bool _withoutPool = false;
  bool _released = false;
  Stage::Ref<Stage::Component> _injector;
  Stage::Ref<UIAnimatorBase> _uiAnimator;
  Stage::Ref<Stage::Camera> _camera;
};

using UIViewPtr = std::shared_ptr<UIView>;

}  // namespace Framework::UI
