// Pooled lists, drag-aware scroll areas and injector pools.
#include "script/LuaInjector.h"
#include "script/LuaInjectorPoolInfo.h"
#include "script/bridge/LuaUtility.h"
#include "stage/core/SceneObject.h"
#include "stage/core/Transform.h"
#include "ui/looplist/ScrollRectEx.h"
#include "ui/looplist/ScrollViewList.h"
#include "util/general/Utils.h"

namespace LuaBridge {

using Framework::LoopList::ScrollRectEx;
using Framework::LoopList::ScrollViewList;
using Framework::Reusable::LuaInjectorPoolInfo;
using scriptExt::LuaInjector;

// A component that is null or not a ScrollViewList fails the cast, and the call ends with nothing
// changed. No item count is given here, unlike in InitScrollViewLoop.
void LuaUtility::InitUIListLoop(Stage::Component* component, ItemChange onItemChange) {
  auto* list = dynamic_cast<ScrollViewList*>(component);
  if (!list) return;
  // Stored before InitList, so an item change raised during that call already reaches this
  // script's callback.
  list->onItemChange = std::move(onItemChange);
  list->InitList();
}

// Works as InitUIListLoop does, but the script gives the item count, which goes to Init unchecked,
// zero and negative numbers included.
void LuaUtility::InitScrollViewLoop(Stage::Component* component, std::int32_t count, ItemChange onItemChange) {
  auto* list = dynamic_cast<ScrollViewList*>(component);
  if (!list) return;
  list->onItemChange = std::move(onItemChange);
  list->Init(count);
}

void LuaUtility::ReleaseScrollViewLoop(Stage::Component* component) {
  if (auto* list = dynamic_cast<ScrollViewList*>(component)) list->Release();
}

void LuaUtility::ScrollViewListScrollTo(Stage::Component* component, std::int32_t index) {
  if (auto* list = dynamic_cast<ScrollViewList*>(component)) list->ScrollTo(index);
}

// Callbacks are added to the events, not put in place of earlier ones, so binding twice leaves two
// sets. An empty callback is skipped, which lets a script bind just the phases it needs.
void LuaUtility::BindScrollRectDragEvent(Stage::Component* dragHandler, DragCallback beginDrag, DragCallback drag,
                                         DragCallback endDrag) {
  auto* scroll = dynamic_cast<ScrollRectEx*>(dragHandler);
  if (!scroll) return;
  if (beginDrag) scroll->onBeginDrag.Add(std::move(beginDrag));
  if (drag) scroll->onDrag.Add(std::move(drag));
  if (endDrag) scroll->onEndDrag.Add(std::move(endDrag));
}

// The tokens of the bound handlers are not kept, so one handler cannot be picked out here; the
// whole rect is cleared.
void LuaUtility::UnBindScrollRectDragEvent(Stage::Component* dragHandler) {
  if (auto* scroll = dynamic_cast<ScrollRectEx*>(dragHandler)) scroll->ClearEvents();
}

void LuaUtility::SetScrollRectDrag(Stage::Component* component, bool canDrag) {
  if (auto* scroll = dynamic_cast<ScrollRectEx*>(component)) scroll->SetDragging(canDrag);
}

// Both the pool and the template must cast to their types; if either fails, the pool is not
// initialised and both callbacks are dropped.
void LuaUtility::InitLuaInjectorPool(Stage::Component* component, Stage::Component* templete, InjectorCallback onGet,
                                     InjectorCallback onRelease) {
  auto* pool = dynamic_cast<LuaInjectorPoolInfo*>(component);
  auto* source = dynamic_cast<LuaInjector*>(templete);
  if (!pool || !source) return;
  pool->Init(source, std::move(onGet), std::move(onRelease));
}

// The template serves only to find a parent here; the injector itself comes from the pool, through
// the lambda handed to Get.
void LuaUtility::GetLuaInjectorPool(Stage::Component* component, Stage::Component* templete,
                                    InjectorCallback callback) {
  auto* pool = dynamic_cast<LuaInjectorPoolInfo*>(component);
  if (!pool) return;
  // A null template and a template without a parent both give null. The lambda holds the parent
  // through a Ref and asks for it again when the injector arrives.
  Stage::Transform* parent = templete ? templete->transform().parent() : nullptr;
  (void)pool->Get(
      [parent = Stage::Ref<Stage::Transform>(parent), callback = std::move(callback)](LuaInjector* injector) {
        if (!injector) return;
        // The object gets its parent and becomes active before the script's callback runs, so the
        // callback can rely on both.
        Framework::Utility::Utils::SetParentIdentical(injector->transform(), parent.get());
        injector->sceneObject().SetActive(true);
        if (callback) callback(injector);
      });
}

void LuaUtility::RecycleLuaInjectorPool(Stage::Component* component, Stage::Component* obj) {
  auto* pool = dynamic_cast<LuaInjectorPoolInfo*>(component);
  if (!pool) return;
  // An object that is not a LuaInjector becomes null in the cast, and the pool's Release is called
  // with that null.
  pool->Release(dynamic_cast<LuaInjector*>(obj));
}

void LuaUtility::ClearEventLuaInjectorPool(Stage::Component* component) {
  if (auto* pool = dynamic_cast<LuaInjectorPoolInfo*>(component)) pool->ClearEvents();
}

}  // namespace LuaBridge
