#include "ui/views/ViewTypes.h"

#include <mutex>

#include "objects/ObjectTypes.h"
#include "stage/lua/Binding.h"
#include "ui/adapt/Adapter.h"
#include "ui/anim/AnimTypes.h"
#include "ui/views/UIManager.h"
#include "ui/views/UIView.h"

namespace Framework::UI {

void RegisterViewTypes() {
  Obj::RegisterObjectTypes();
  UIAnim::RegisterAnimTypes();
  (void)Stage::TypeOf<UIManager>();
  (void)Stage::TypeOf<Adapter>();
}

void BindUIView() {
  static std::once_flag once;
  std::call_once(once, [] {
    Stage::Lua::Bind<UIView>()
        .Property("layer", &UIView::layer)
        .Property("isLoaded", &UIView::isLoaded)
        .Property("onEnterAnimEnter", &UIView::onEnterAnimEnter)
        .Property("onEnterAnimExit", &UIView::onEnterAnimExit)
        .Property("onExitAnimEnter", &UIView::onExitAnimEnter)
        .Property("onExitAnimExit", &UIView::onExitAnimExit)
        .Event("loadedEvent", &UIView::loadedEvent)
        .Property("ResPath", [](const UIView& v) { return v.ResPath(); })
        .Property("Injector", [](const UIView& v) { return v.Injector(); })
        .Method("Load", &UIView::Load)
        .Method("Release", &UIView::Release)
        .Method("SetRoot", &UIView::SetRoot)
        .Method("SetCamera", &UIView::SetCamera)
        .Method("GetCamera", &UIView::GetCamera)
        .Method("SetSiblingIndex", &UIView::SetSiblingIndex)
        .Method("SetAsFirstSibling", &UIView::SetAsFirstSibling)
        .Method("SetAsLastSibling", &UIView::SetAsLastSibling)
        .Method("GetSiblingIndex", &UIView::GetSiblingIndex)
        .Method("StandardFit", &UIView::StandardFit)
        .Method("SetVisible", &UIView::SetVisible);
  });
}

}  // namespace Framework::UI
